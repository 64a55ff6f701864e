/*
 * Finds a full-circle bearing by unfolding an acute angle.
 */
#include "field/geometry.h"

#include <cmath>

namespace sunmirrors {

double Bearing(double dx, double dy) {
  double t = 90;
  if (dx != 0) {
    t = std::abs(std::atan(dy / dx) * (180 / Pi));
  }
  if (dx < 0) {
    t = 180 - t;
  }
  // For (-1, -1), 45 became 135 and now becomes 225.
  if (dy < 0) {
    t = 360 - t;
  }
  return t;
}

}  // namespace sunmirrors
