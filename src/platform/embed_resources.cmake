# Writes a C++ source holding each resource file as a byte array, named by its file name
# without extension. Run as: cmake -DOUTPUT=file.cpp "-DRESOURCES=a.png;b.png" -P this-file
set(arrays "")
set(table "")
set(index 0)
foreach(path IN LISTS RESOURCES)
  get_filename_component(name "${path}" NAME_WE)
  file(READ "${path}" hex HEX)
  string(LENGTH "${hex}" hex_length)
  math(EXPR size "${hex_length} / 2")
  # Sixty-four bytes a line keeps the generated file readable for the compiler and for people.
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(REGEX REPLACE "((0x..,){64})" "\\1\n" bytes "${bytes}")
  string(APPEND arrays "alignas(8) const unsigned char kResource${index}[] = {\n${bytes}\n};\n")
  string(APPEND table "    {\"${name}\", kResource${index}, ${size}},\n")
  math(EXPR index "${index} + 1")
endforeach()
if(index EQUAL 0)
  set(table "    {nullptr, nullptr, 0},\n")
endif()
file(WRITE "${OUTPUT}.tmp"
"// Generated from the files in resources/ by embed_resources.cmake: do not edit.
#include \"platform/embedded_resources.h\"

namespace vestrel {

namespace {
${arrays}}  // namespace

const TEmbeddedResource kEmbeddedResources[] = {
${table}};
const size_t kEmbeddedResourceCount = ${index};

}  // namespace vestrel
")
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
