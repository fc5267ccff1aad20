# cmake -DOUTPUT=file.cpp -DLOCALE=en-US -P EmbedMessageFiles.cmake file.xml...
# Writes the message files given after the script as byte arrays of a C++
# source, so that the library carries its English texts and reads them with
# the same parser as the files on disk. Run at build time: the texts are never
# copied by hand.
set(files "")
math(EXPR last "${CMAKE_ARGC} - 1")
foreach(i RANGE 0 ${last})
  if(CMAKE_ARGV${i} MATCHES "\\.xml$")
    list(APPEND files "${CMAKE_ARGV${i}}")
  endif()
endforeach()

set(arrays "")
set(entries "")
set(index 0)
foreach(file ${files})
  get_filename_component(name "${file}" NAME_WE)
  file(READ "${file}" hex HEX)
  string(LENGTH "${hex}" hex_length)
  math(EXPR size "${hex_length} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  # Line breaks every 32 bytes keep the generated file readable by tools.
  string(REGEX REPLACE "((0x..,){32})" "\\1\n" bytes "${bytes}")
  string(APPEND arrays "const unsigned char FILE_${index}[] = {\n${bytes}\n};\n")
  string(APPEND entries "    {\"${name}\", \"${LOCALE}\", FILE_${index}, ${size}},\n")
  math(EXPR index "${index} + 1")
endforeach()

file(WRITE "${OUTPUT}.tmp" "// Generated from the message files by cmake/EmbedMessageFiles.cmake; do not edit.
#include \"BuiltInMessageFile.h\"

namespace Tavro {
namespace DSI {
namespace {
${arrays}
} // namespace

const BuiltInMessageFileData BUILT_IN_MESSAGE_FILES[] = {
${entries}};
const size_t BUILT_IN_MESSAGE_FILE_COUNT = sizeof(BUILT_IN_MESSAGE_FILES) / sizeof(BUILT_IN_MESSAGE_FILES[0]);

} // namespace DSI
} // namespace Tavro
")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
