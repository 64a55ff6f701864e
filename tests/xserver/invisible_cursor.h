// A cursor theme whose every pointer image is fully transparent. A compositor draws the pointer
// into its output, where the screen is read back; with this theme the whole picture is the
// program's own.
#pragma once

#include <string>
#include <vector>

#include "tests/xserver/child_process.h"

namespace sunmirrors::testing_x {

inline constexpr const char* InvisibleCursorTheme = "sunmirrors-invisible";

// Writes the theme under this directory; returns the environment that makes clients use it.
std::vector<EnvChange> WriteInvisibleCursorTheme(const std::string& directory);

}  // namespace sunmirrors::testing_x
