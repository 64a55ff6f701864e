// Draws one mirror: a segment of 2 * half_length centred on its pivot, perpendicular to its normal.
#pragma once

#include <cstdint>

#include "field/surface.h"

namespace sunmirrors {

void DrawMirror(Surface& surface, std::int16_t half_length, double pivot_x, double pivot_y,
                double theta, Colour colour);

}  // namespace sunmirrors
