# Build step, run as `cmake -DINPUT=<font.psf.gz> -DOUTPUT=<file.cpp> -DSYMBOL=<name>
# -DGZIP=<gzip> -P FontEmbed.cmake`: unpacks a console font and writes it out as a C++ byte
# array, so the program carries its fonts and never depends on the system's copies at run time.
foreach(required INPUT OUTPUT SYMBOL GZIP)
  if(NOT DEFINED ${required})
    message(FATAL_ERROR "FontEmbed.cmake: ${required} is not set")
  endif()
endforeach()

set(unpacked "${OUTPUT}.psf")
execute_process(COMMAND "${GZIP}" -dc "${INPUT}" OUTPUT_FILE "${unpacked}" RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "FontEmbed.cmake: cannot unpack ${INPUT}")
endif()

file(READ "${unpacked}" hex HEX)
file(REMOVE "${unpacked}")
string(LENGTH "${hex}" hexLength)
math(EXPR byteCount "${hexLength} / 2")
# Sixteen bytes a line keeps the generated file readable in a diff or a debugger. CMake's
# regular expressions have no counted repeats, so the 32-digit group is spelled out.
string(REPEAT "[0-9a-f]" 32 line)
string(REGEX REPLACE "(${line})" "\\1\n" hex "${hex}")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REPLACE "\n" "\n    " bytes "${bytes}")

file(WRITE "${OUTPUT}.tmp"
  "// Generated from ${INPUT} by FontEmbed.cmake; do not edit.\n"
  "#include \"frontend/FontData.h\"\n\n"
  "namespace orvesta::frontend::fontdata {\n\n"
  "const std::uint8_t ${SYMBOL}[] = {\n    ${bytes}\n};\n"
  "const std::size_t ${SYMBOL}Size = ${byteCount};\n\n"
  "}  // namespace orvesta::frontend::fontdata\n")
# Only replace the output when it changed, so an unchanged font does not rebuild the library.
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
