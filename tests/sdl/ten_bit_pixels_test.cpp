// The canvas's colours widened to ten bits a colour for a depth-30 display: each value's top bits
// repeated below it, exact at both ends and in between, in every colour's own bits of a pixel.
#include "window/platform/surface/ten_bit_pixels.h"

#include <gtest/gtest.h>

#include <array>
#include <cstddef>

namespace sunmirrors {
namespace {

struct Widened {
  Uint32 value;
  Uint32 ten_bits;
};

// Pairs that add up to 255, so that each one's complement is in the table too.
constexpr std::array<Widened, 6> Values{
    {{0, 0}, {1, 4}, {127, 509}, {128, 514}, {254, 1019}, {255, 1023}}};

TEST(TenBitPixels, EachValueRepeatsItsTopBits) {
  for (const Widened& w : Values) {
    EXPECT_EQ(TenBitValue(w.value), w.ten_bits) << w.value;
  }
}

// Every pair of values, in each arrangement over red, green and blue and under any alpha: a
// colour's bits never reach its neighbour's, and the pixel's two top bits stay clear.
TEST(TenBitPixels, EachColourIsWidenedInItsOwnBits) {
  for (const Widened& a : Values) {
    for (const Widened& b : Values) {
      for (const Uint32 alpha : {0x00U, 0xFFU}) {
        const Uint32 argb = alpha << 24U | a.value << 16U | b.value << 8U | a.value;
        EXPECT_EQ(TenBitPixel(argb), a.ten_bits << 20U | b.ten_bits << 10U | a.ten_bits)
            << std::hex << argb;
        const Uint32 swapped = alpha << 24U | b.value << 16U | a.value << 8U | b.value;
        EXPECT_EQ(TenBitPixel(swapped), b.ten_bits << 20U | a.ten_bits << 10U | b.ten_bits)
            << std::hex << swapped;
      }
    }
  }
}

// A rectangle of one picture goes to the same place of another, whose other pixels stay as they
// were, whatever either's stride.
TEST(TenBitPixels, ARectangleGoesToItsPlaceAlone) {
  constexpr std::size_t FromStride = 7;
  constexpr std::size_t ToStride = 5;
  constexpr std::size_t Rows = 4;
  constexpr Uint32 Untouched = 0xDEADBEEFU;
  std::array<Uint32, FromStride * Rows> from{};
  for (std::size_t i = 0; i < from.size(); ++i) {
    from.at(i) = 0xFF000000U | static_cast<Uint32>(i) * 0x010203U;
  }
  std::array<Uint32, ToStride * Rows> to{};
  to.fill(Untouched);
  const SDL_Rect rect{1, 1, 3, 2};
  ToTenBits(from.data(), static_cast<int>(FromStride), to.data(), static_cast<int>(ToStride), rect);
  for (std::size_t y = 0; y < Rows; ++y) {
    for (std::size_t x = 0; x < ToStride; ++x) {
      const auto column = static_cast<int>(x);
      const auto row = static_cast<int>(y);
      const bool inside =
          column >= rect.x && column < rect.x + rect.w && row >= rect.y && row < rect.y + rect.h;
      const Uint32 expected = inside ? TenBitPixel(from.at(y * FromStride + x)) : Untouched;
      EXPECT_EQ(to.at(y * ToStride + x), expected) << x << ", " << y;
    }
  }
}

}  // namespace
}  // namespace sunmirrors
