// A picture read back from a display, compared pixel for pixel with what the canvas drew.
#pragma once

#include <cstddef>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "field/surface.h"

namespace sunmirrors::testing_x {

// A picture, row by row: of colours (Image), or of the values the screen holds (ChannelImage).
template <typename Pixel>
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<Pixel> pixels;

  Pixel At(int x, int y) const {
    return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                  static_cast<std::size_t>(x)];
  }
  bool operator==(const Picture&) const = default;
};

using Image = Picture<Colour>;

// A pixel's red, green and blue in the screen's own number of bits each: ten at depth 30.
struct Channels {
  int red = 0;
  int green = 0;
  int blue = 0;
  bool operator==(const Channels&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Channels& c) {
  return out << "(" << c.red << ", " << c.green << ", " << c.blue << ")";
}

using ChannelImage = Picture<Channels>;

// For test failure messages: the size only, the places that differ come from Difference.
template <typename Pixel>
void PrintTo(const Picture<Pixel>& image, std::ostream* out) {
  *out << image.width << "x" << image.height << " picture";
}

// A picture of one colour.
Image Filled(int width, int height, Colour colour);

// The part of a picture inside this rectangle, which must lie inside it.
Image Crop(const Image& image, int x, int y, int width, int height);

// Where two pictures of the same size differ: the count and the first place.
template <typename Pixel>
std::string Difference(const Picture<Pixel>& a, const Picture<Pixel>& b) {
  std::ostringstream out;
  if (a.width != b.width || a.height != b.height) {
    out << "sizes differ: " << a.width << "x" << a.height << " vs " << b.width << "x" << b.height;
    return out.str();
  }
  std::size_t count = 0;
  int first_x = -1;
  int first_y = -1;
  for (int y = 0; y < a.height; ++y) {
    for (int x = 0; x < a.width; ++x) {
      if (a.At(x, y) != b.At(x, y) && count++ == 0) {
        first_x = x;
        first_y = y;
      }
    }
  }
  out << count << " pixels differ";
  if (count > 0) {
    out << ", first at (" << first_x << ", " << first_y << "): " << a.At(first_x, first_y) << " vs "
        << b.At(first_x, first_y);
  }
  return out.str();
}

}  // namespace sunmirrors::testing_x
