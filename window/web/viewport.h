// The browser's viewport: its size in CSS pixels, which are the field's pixels, and the number of
// device pixels to one of them.
#pragma once

#include <algorithm>
#include <cmath>

namespace sunmirrors {

struct Viewport {
  int width = 0;
  int height = 0;
  double ratio = 1;  // devicePixelRatio
};

// The length in device pixels of a length in field pixels, never less than one.
inline int DevicePixels(int field_pixels, double ratio) {
  return std::max(1, static_cast<int>(std::lround(field_pixels * ratio)));
}

// The size of the canvas's backing store for the viewport.
inline int DeviceWidth(const Viewport& viewport) {
  return DevicePixels(viewport.width, viewport.ratio);
}
inline int DeviceHeight(const Viewport& viewport) {
  return DevicePixels(viewport.height, viewport.ratio);
}

}  // namespace sunmirrors
