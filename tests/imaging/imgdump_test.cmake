# Runs imgdump as a program: a decode to a file and to standard output compared with the
# reference dumps, a failing file, and a usage error.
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
