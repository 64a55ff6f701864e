// The colours of the picture.
#pragma once

#include "field/surface.h"

namespace sunmirrors {

inline constexpr Colour Black = Rgb(0, 0, 0);  // background: drawing in black erases
inline constexpr Colour White = Rgb(255, 255, 255);
inline constexpr Colour Red = Rgb(255, 0, 0);       // target ring
inline constexpr Colour Yellow = Rgb(255, 255, 0);  // pivots
inline constexpr Colour Rose = Rgb(255, 0, 127);    // mirrors
inline constexpr Colour Green = Rgb(0, 127, 0);     // rays

}  // namespace sunmirrors
