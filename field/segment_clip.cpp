#include "field/segment_clip.h"

#include <algorithm>
#include <cmath>

namespace sunmirrors {

// Liang and Barsky's: the segment's parameter range inside each edge, intersected.
bool ClipSegment(double& x1, double& y1, double& x2, double& y2, const ClipBox& box) {
  if (!std::isfinite(x1) || !std::isfinite(y1) || !std::isfinite(x2) || !std::isfinite(y2)) {
    return false;
  }
  const double dx = x2 - x1;
  const double dy = y2 - y1;
  auto inside = [&box](double x, double y) {
    return x >= box.left && x <= box.right && y >= box.top && y <= box.bottom;
  };
  if (inside(x1, y1) && inside(x2, y2)) {
    // Every edge would leave the range at 0 to 1 (rounding keeps each q at least 0, and at least
    // p where p is positive): the ends below for t0 = 0 and t1 = 1, without the four divisions.
    x2 = x1 + dx;
    y2 = y1 + dy;
    return true;
  }
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {x1 - box.left, box.right - x1, y1 - box.top, box.bottom - y1};
  double t0 = 0;
  double t1 = 1;
  for (int i = 0; i < 4; ++i) {
    if (p[i] == 0) {
      if (q[i] < 0) {
        return false;
      }
    } else if (p[i] < 0) {
      t0 = std::max(t0, q[i] / p[i]);
    } else {
      t1 = std::min(t1, q[i] / p[i]);
    }
  }
  if (t0 > t1) {
    return false;
  }
  const double sx = x1;
  const double sy = y1;
  x1 = sx + t0 * dx;
  y1 = sy + t0 * dy;
  x2 = sx + t1 * dx;
  y2 = sy + t1 * dy;
  return true;
}

}  // namespace sunmirrors
