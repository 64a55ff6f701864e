// What the floors share of a segment: its ends clipped near the screen and rounded to pixels.
#pragma once

#include <cmath>
#include <optional>

#include "field/segment_clip.h"

namespace sunmirrors {

struct PixelSegment {
  long x1 = 0;
  long y1 = 0;
  long x2 = 0;
  long y2 = 0;
};

// The segment clipped to the screen with the margin a pen this wide needs, its ends whole pixels;
// nothing when no part of it lies near the screen.
inline std::optional<PixelSegment> OnScreen(float x1, float y1, float x2, float y2, int width,
                                            int height, int pen_width) {
  const double margin = pen_width + 2;
  double ax = x1;
  double ay = y1;
  double bx = x2;
  double by = y2;
  if (!ClipSegment(ax, ay, bx, by,
                   ClipBox{-margin, -margin, width - 1.0 + margin, height - 1.0 + margin})) {
    return std::nullopt;
  }
  return PixelSegment{std::lround(ax), std::lround(ay), std::lround(bx), std::lround(by)};
}

}  // namespace sunmirrors
