// Clipping a segment to a box before a surface hands it to a library that takes whole pixels.
#pragma once

namespace sunmirrors {

// Edges inclusive, in pixels.
struct ClipBox {
  double left;
  double top;
  double right;
  double bottom;
};

// Clips the segment to the box, in place; false when no part of it lies inside or an end is not
// finite. The same ends always clip to the same ends, so a segment drawn again in black covers
// what it covered.
bool ClipSegment(double& x1, double& y1, double& x2, double& y2, const ClipBox& box);

}  // namespace sunmirrors
