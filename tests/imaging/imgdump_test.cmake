# Runs imgdump as a program: a decode to a file and to standard output compared with the
# reference dumps, a failing file, a list of files, and usage errors.
# Parameters: IMGDUMP, EMULATOR (may be empty), PEERS, WORK.
if(NOT EXISTS "${PEERS}/png/basn2c08.png")
  message("SKIPPED: peer images not found at ${PEERS}")
  return()
endif()

function(expect_same a b)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${a}" "${b}" RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${a} differs from ${b}")
  endif()
endfunction()

set(out "${WORK}/imgdump_out.bgr")
file(REMOVE "${out}")
execute_process(COMMAND ${EMULATOR} "${IMGDUMP}" "${PEERS}/png/basn2c08.png" "${out}"
                RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "imgdump basn2c08.png failed: ${rc}")
endif()
expect_same("${out}" "${PEERS}/refs/basn2c08.png.bgr")

set(stdout_dump "${WORK}/imgdump_stdout.bgr")
execute_process(COMMAND ${EMULATOR} "${IMGDUMP}" "${PEERS}/png/basi3p04.png"
                OUTPUT_FILE "${stdout_dump}" RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "imgdump basi3p04.png to standard output failed: ${rc}")
endif()
expect_same("${stdout_dump}" "${PEERS}/refs/basi3p04.png.bgr")

file(REMOVE "${out}")
execute_process(COMMAND ${EMULATOR} "${IMGDUMP}" "${PEERS}/png/xhdn0g08.png" "${out}"
                RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 1 OR NOT err MATCHES "CRC32 Mismatch" OR EXISTS "${out}")
  message(FATAL_ERROR "a damaged header gave ${rc} '${err}', output left: ${out}")
endif()

execute_process(COMMAND ${EMULATOR} "${IMGDUMP}" RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 2)
  message(FATAL_ERROR "no arguments gave ${rc}, not 2")
endif()

# A list: an answer per line, in order, the dumps as single runs give them. Under Wine the paths
# in the list are Windows paths.
if(EMULATOR)
  set(drive "Z:")
endif()
set(list_file "${WORK}/imgdump_list.txt")
set(good_out "${WORK}/imgdump_list_good.bgr")
set(bad_out "${WORK}/imgdump_list_bad.bgr")
file(REMOVE "${good_out}" "${bad_out}")
file(WRITE "${list_file}"
     "${drive}${PEERS}/png/basn2c08.png\t${drive}${good_out}\n"
     "${drive}${PEERS}/png/xhdn0g08.png\t${drive}${bad_out}\r\n"
     "${drive}${PEERS}/png/basn2c08.png\n")
execute_process(COMMAND ${EMULATOR} "${IMGDUMP}" --list "${drive}${list_file}"
                RESULT_VARIABLE rc OUTPUT_VARIABLE answers)
string(REGEX REPLACE "\n$" "" lines "${answers}")
string(REPLACE "\n" ";" lines "${lines}")
list(LENGTH lines count)
if(count EQUAL 3)
  list(GET lines 0 good)
  list(GET lines 1 bad)
  list(GET lines 2 malformed)
endif()
if(NOT rc EQUAL 0 OR NOT count EQUAL 3 OR EXISTS "${bad_out}"
   OR NOT good STREQUAL "0\t${drive}${PEERS}/png/basn2c08.png\t"
   OR NOT bad MATCHES "^1\t[^\t]*xhdn0g08.png\t.*CRC32 Mismatch"
   OR NOT malformed STREQUAL "1\t${drive}${PEERS}/png/basn2c08.png\texpected INPUT<TAB>OUTPUT")
  message(FATAL_ERROR "the list gave ${rc} '${answers}', output left: ${bad_out}")
endif()
expect_same("${good_out}" "${PEERS}/refs/basn2c08.png.bgr")

execute_process(COMMAND ${EMULATOR} "${IMGDUMP}" --list "${drive}${WORK}/no-such-list.txt"
                RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 2)
  message(FATAL_ERROR "a missing list gave ${rc}, not 2")
endif()
