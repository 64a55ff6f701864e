// Reading a canvas back in tests: which pixels have a colour.
#pragma once

#include <set>
#include <utility>

#include "window/canvas/canvas_surface.h"

namespace sunmirrors {

using PixelSet = std::set<std::pair<int, int>>;

// Matches the exact colour only, so a pixel of a slightly different shade is left out. Places are
// stored as (x, y), and the set orders them by x first although the scan goes row by row.
inline PixelSet PixelsOf(CanvasSurface& canvas, Colour colour) {
  PixelSet found;
  for (int y = 0; y < canvas.Height(); ++y) {
    for (int x = 0; x < canvas.Width(); ++x) {
      if (canvas.PixelAt(x, y) == colour) {
        found.emplace(x, y);
      }
    }
  }
  return found;
}

// The complement of PixelsOf: for one colour and an unchanged canvas, each pixel is in exactly one
// of the two sets.
inline PixelSet PixelsNotOf(CanvasSurface& canvas, Colour colour) {
  PixelSet found;
  for (int y = 0; y < canvas.Height(); ++y) {
    for (int x = 0; x < canvas.Width(); ++x) {
      if (canvas.PixelAt(x, y) != colour) {
        found.emplace(x, y);
      }
    }
  }
  return found;
}

}  // namespace sunmirrors
