/*
 * Turns a pivot and a normal angle into one segment; equal arguments give equal ends, so a black
 * redraw covers it.
 */
#include "field/mirror_drawing.h"

#include <cmath>

#include "field/geometry.h"

namespace sunmirrors {

void DrawMirror(Surface& surface, std::int16_t half_length, double pivot_x, double pivot_y,
                double theta, Colour colour) {
  // At theta -90 the ends lie at 0 and -180 degrees: a level mirror.
  const double a = Radians(theta + 90);
  const double b = Radians(theta - 90);
  surface.Segment(static_cast<float>(pivot_x + std::cos(a) * half_length),
                  static_cast<float>(pivot_y + std::sin(a) * half_length),
                  static_cast<float>(pivot_x + std::cos(b) * half_length),
                  static_cast<float>(pivot_y + std::sin(b) * half_length), colour);
}

}  // namespace sunmirrors
