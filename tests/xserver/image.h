// A picture read back from a display, compared pixel for pixel with what the canvas drew.
#pragma once

#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

#include "field/surface.h"

namespace sunmirrors::testing_x {

// A picture as colours, row by row.
struct Image {
  int width = 0;
  int height = 0;
  std::vector<Colour> pixels;

  Colour At(int x, int y) const {
    return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                  static_cast<std::size_t>(x)];
  }
  bool operator==(const Image&) const = default;
};

// For test failure messages: the size only, the places that differ come from Difference.
inline void PrintTo(const Image& image, std::ostream* out) {
  *out << image.width << "x" << image.height << " picture";
}

// A picture of one colour.
Image Filled(int width, int height, Colour colour);

// The part of a picture inside this rectangle, which must lie inside it.
Image Crop(const Image& image, int x, int y, int width, int height);

// Where two pictures of the same size differ: the count and the first place.
std::string Difference(const Image& a, const Image& b);

}  // namespace sunmirrors::testing_x
