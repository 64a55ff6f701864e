// Angles for the mirror field: Pi, degrees to radians, and the bearing of a pixel difference.
#pragma once

#include <numbers>

namespace sunmirrors {

// Equal to arctangent(1) * 4 to the last bit.
inline constexpr double Pi = std::numbers::pi;

constexpr double Radians(double degrees) {
  return degrees * Pi / 180;
}

// Direction of (dx, dy) in degrees from +x toward +y (down the screen); (0, 0) gives 90.
double Bearing(double dx, double dy);

}  // namespace sunmirrors
