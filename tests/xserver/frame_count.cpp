/*
 * Takes the last "frames: " in the output; stol stops after the digits, so "frames: 42" and a
 * newline give 42.
 */
#include "tests/xserver/frame_count.h"

#include <string_view>

namespace sunmirrors::testing_x {

std::optional<long> PrintedFrames(const std::string& out) {
  constexpr std::string_view Key = "frames: ";
  const std::size_t at = out.rfind(Key);
  if (at == std::string::npos) {
    return std::nullopt;
  }
  return std::stol(out.substr(at + Key.size()));
}

}  // namespace sunmirrors::testing_x
