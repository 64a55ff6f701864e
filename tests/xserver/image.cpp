/*
 * Builds, cuts and compares pictures held as rows of colours. Filled makes the plain picture to
 * compare with, and Difference words a mismatch for a failure message.
 */
#include "tests/xserver/image.h"

#include <sstream>
#include <stdexcept>

namespace sunmirrors::testing_x {

Image Filled(int width, int height, Colour colour) {
  return {width, height,
          std::vector<Colour>(static_cast<std::size_t>(width) * static_cast<std::size_t>(height),
                              colour)};
}

Image Crop(const Image& image, int x, int y, int width, int height) {
  // Checked here because At does not check its range. In a picture 4 wide, x = 3 with width 2
  // reaches 5 and throws; an empty crop at the edge passes.
  if (x < 0 || y < 0 || width < 0 || height < 0 || x + width > image.width ||
      y + height > image.height) {
    throw std::out_of_range("the crop reaches outside the picture");
  }
  Image part{width, height, {}};
  part.pixels.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  for (int row = y; row < y + height; ++row) {
    for (int column = x; column < x + width; ++column) {
      part.pixels.push_back(image.At(column, row));
    }
  }
  return part;
}

std::string Difference(const Image& a, const Image& b) {
  // At uses each picture's own width, so the loop below needs equal sizes to compare the same
  // places.
  if (a.width != b.width || a.height != b.height) {
    std::ostringstream out;
    out << "sizes differ: " << a.width << "x" << a.height << " vs " << b.width << "x" << b.height;
    return out.str();
  }
  std::size_t count = 0;
  int first_x = -1;
  int first_y = -1;
  for (int y = 0; y < a.height; ++y) {
    for (int x = 0; x < a.width; ++x) {
      if (a.At(x, y) != b.At(x, y)) {
        // Only the first difference in row order sets the place; later ones just add to the count.
        if (count++ == 0) {
          first_x = x;
          first_y = y;
        }
      }
    }
  }
  std::ostringstream out;
  out << count << " pixels differ";
  if (count > 0) {
    out << ", first at (" << first_x << ", " << first_y << "): " << a.At(first_x, first_y) << " vs "
        << b.At(first_x, first_y);
  }
  return out.str();
}

}  // namespace sunmirrors::testing_x
