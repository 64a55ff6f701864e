/*
 * Makes pictures stored row by row in one vector, by filling or by copying from another picture.
 */
#include "tests/xserver/image.h"

#include <stdexcept>

namespace sunmirrors::testing_x {

Image Filled(int width, int height, Colour colour) {
  return {width, height,
          std::vector<Colour>(static_cast<std::size_t>(width) * static_cast<std::size_t>(height),
                              colour)};
}

Image Crop(const Image& image, int x, int y, int width, int height) {
  // At() checks no bounds, so this must come first; x 3 with width 2 still fits a picture 5 wide.
  if (x < 0 || y < 0 || width < 0 || height < 0 || x + width > image.width ||
      y + height > image.height) {
    throw std::out_of_range("the crop reaches outside the picture");
  }
  Image part{width, height, {}};
  part.pixels.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  // Rows outside, columns inside: appending must follow the order At() indexes.
  for (int row = y; row < y + height; ++row) {
    for (int column = x; column < x + width; ++column) {
      part.pixels.push_back(image.At(column, row));
    }
  }
  return part;
}

}  // namespace sunmirrors::testing_x
