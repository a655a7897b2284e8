# Writes a C++ header that holds the text of a file as one std::string_view
# constant, so that the program carries the file's bytes unchanged.
# Usage: cmake -DINPUT=<file> -DOUTPUT=<header> -DNAME=<constant> -DNAMESPACE=<namespace> -P embed_text.cmake
foreach(_argument INPUT OUTPUT NAME NAMESPACE)
  if(NOT DEFINED ${_argument})
    message(FATAL_ERROR "embed_text.cmake needs -D${_argument}=...")
  endif()
endforeach()

file(READ "${INPUT}" _text)
# The text goes into a raw string literal: it must not hold the literal's end.
set(_delimiter "EMBEDDED")
string(FIND "${_text}" ")${_delimiter}\"" _end)
if(NOT _end EQUAL -1)
  message(FATAL_ERROR "${INPUT} holds )${_delimiter}\", the end of the literal it is embedded in")
endif()

file(RELATIVE_PATH _source "${CMAKE_CURRENT_LIST_DIR}/.." "${INPUT}")
file(WRITE "${OUTPUT}.tmp"
  "// Made by the build from ${_source}: edit that file.\n"
  "#pragma once\n\n"
  "#include <string_view>\n\n"
  "namespace ${NAMESPACE} {\n\n"
  "inline constexpr std::string_view ${NAME} = R\"${_delimiter}(${_text})${_delimiter}\";\n\n"
  "}  // namespace ${NAMESPACE}\n")
# Rewritten only when the text changed, so that nothing rebuilds for nothing.
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
