# cmake -DINPUT=file -DOUTPUT=file.cpp -DNAME=Function -P carry_bytes.cmake: writes a C++ file in
# which sunmirrors::Function() returns the input file's bytes, carried inside the program.
file(READ "${INPUT}" hex HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "(0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,)" "\\1\n"
                     bytes "${bytes}")
file(WRITE "${OUTPUT}.new" "// Generated from ${INPUT}.
#include <cstddef>
#include <span>

namespace sunmirrors {
namespace {

const unsigned char Bytes[] = {
${bytes}};

}  // namespace

std::span<const std::byte> ${NAME}() {
  return std::as_bytes(std::span(Bytes));
}

}  // namespace sunmirrors
")
file(COPY_FILE "${OUTPUT}.new" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.new")
