// The canvas's pixels for a display of ten bits a colour (xRGB 2:10:10:10, as an X server keeps
// depth 30): each 8-bit value widened by repeating its top bits below it, so that 0, 127 and 255
// become 0, 509 and 1023 and every grey keeps its place between black and white. SDL's own
// conversion ors in ones instead (127 becomes 511).
#pragma once

#include <SDL3/SDL.h>

#include <cstddef>

namespace sunmirrors {

constexpr Uint32 TenBitValue(Uint32 value) {
  return value << 2U | value >> 6U;
}

// One ARGB8888 pixel; its alpha is dropped, and the two top bits stay clear.
constexpr Uint32 TenBitPixel(Uint32 argb) {
  // Each value at the top of its 10-bit field, then its own two top bits in the field's foot.
  const Uint32 high = (argb & 0xFF0000U) << 6U | (argb & 0xFF00U) << 4U | (argb & 0xFFU) << 2U;
  return high | (high >> 8U & 0x300C03U);
}

// This rectangle of one picture into the same place of another, each `stride` pixels a row.
inline void ToTenBits(const Uint32* from, int from_stride, Uint32* to, int to_stride,
                      const SDL_Rect& rect) {
  const auto at = [&](int stride, int y) {
    return static_cast<std::ptrdiff_t>(y) * stride + rect.x;
  };
  for (int y = rect.y; y < rect.y + rect.h; ++y) {
    const Uint32* in = from + at(from_stride, y);
    Uint32* out = to + at(to_stride, y);
    for (int x = 0; x < rect.w; ++x) {
      out[x] = TenBitPixel(in[x]);
    }
  }
}

}  // namespace sunmirrors
