// What the side-by-side benches compare of two clients' pictures.
#pragma once

#include "tests/xserver/image.h"

namespace sunmirrors::bench {

// Pixels that differ between the two pictures below the status strip, where the message is
// printed in different fonts; everything there is drawn by the same field and must match, or the
// floor is not drawing the program's frame. -1 when the sizes differ.
inline long DifferentPixels(const testing_x::Image& a, const testing_x::Image& b) {
  if (a.width != b.width || a.height != b.height) {
    return -1;
  }
  constexpr int StripRows = 13;
  long count = 0;
  for (int y = StripRows; y < a.height; ++y) {
    for (int x = 0; x < a.width; ++x) {
      count += a.At(x, y) != b.At(x, y) ? 1 : 0;
    }
  }
  return count;
}

}  // namespace sunmirrors::bench
