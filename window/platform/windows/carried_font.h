// The font's bytes inside the program: generated at build time from the cut-down font.
#pragma once

#include <cstddef>
#include <span>

namespace sunmirrors {

std::span<const std::byte> CarriedFontBytes();

}  // namespace sunmirrors
