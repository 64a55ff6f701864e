/*
 * Holds two pictures against each other with a tolerance in pixels, and scans single pictures for
 * stray or chosen colours. A caller enlarges the scale-1 picture to the device size, takes the
 * reach from the scale and passes both to CompareNear, which searches once in each direction and
 * gathers the misses in one Nearness. The functions keep no state between calls.
 */
#include "tests/hidpi/nearness.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <sstream>
#include <stdexcept>

#include "field/palette.h"

namespace sunmirrors::testing_x {
namespace {

// The window is cut off at the picture's borders, so a pixel in a corner has fewer neighbours to
// match.
bool LitNear(const Image& picture, int x, int y, int reach) {
  for (int ny = std::max(0, y - reach); ny <= std::min(picture.height - 1, y + reach); ++ny) {
    for (int nx = std::max(0, x - reach); nx <= std::min(picture.width - 1, x + reach); ++nx) {
      if (picture.At(nx, ny) != Black) {
        return true;
      }
    }
  }
  return false;
}

// Counts the lit pixels of `from` with none of their colour near in `in`.
void Unmatched(const Image& from, const Image& in, int reach, int from_row, const char* which,
               Nearness& result) {
  // Rows above from_row are not checked themselves, yet LitNear may still find a match in them.
  for (int y = from_row; y < from.height; ++y) {
    for (int x = 0; x < from.width; ++x) {
      const Colour colour = from.At(x, y);
      if (colour == Black || LitNear(in, x, y, reach)) {
        continue;
      }
      // Every miss is counted but only the first is described.
      if (result.unmatched++ == 0) {
        std::ostringstream where;
        where << "(" << x << ", " << y << ") of the " << which << " picture is " << std::hex
              << colour << " with nothing lit within " << std::dec << reach << " pixels";
        result.first = where.str();
      }
    }
  }
}

}  // namespace

Image Enlarged(const Image& logical, double scale, int width, int height) {
  Image out{width, height, {}};
  out.pixels.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  // Device pixel 1 at scale 1.5 has its centre at 1.5, so it takes logical pixel 1. The cap is for
  // sizes rounded up: 3 logical pixels make 5 device pixels, and the last centre, 4.5 / 1.5 = 3,
  // would fall past the end.
  const auto source = [&](int device, int last) {
    return std::min(last, static_cast<int>(std::floor((device + 0.5) / scale)));
  };
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      out.pixels.push_back(logical.At(source(x, logical.width - 1), source(y, logical.height - 1)));
    }
  }
  return out;
}

// At 1.5 this is 0.75 + 1, rounded up to 2.
int NearReach(double scale) {
  return static_cast<int>(std::ceil(scale / 2 + 1));
}

Nearness CompareNear(const Image& shown, const Image& reference, int reach, int from_row) {
  if (shown.width != reference.width || shown.height != reference.height) {
    throw std::invalid_argument("pictures of different sizes cannot be held against each other");
  }
  Nearness result;
  // Both passes share the result, so a miss in the shown picture takes the message ahead of one in
  // the reference.
  Unmatched(shown, reference, reach, from_row, "shown", result);
  Unmatched(reference, shown, reach, from_row, "reference", result);
  return result;
}

std::optional<std::string> FirstBlend(const Image& picture, int from_row) {
  constexpr std::array<Colour, 5> Field{Black, Red, Yellow, Rose, Green};
  for (int y = from_row; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      const Colour colour = picture.At(x, y);
      // The match is exact, and white is not in the list: from_row must lie below any white print.
      if (std::find(Field.begin(), Field.end(), colour) == Field.end()) {
        std::ostringstream where;
        where << "(" << x << ", " << y << ") is " << std::hex << colour;
        return where.str();
      }
    }
  }
  return std::nullopt;
}

std::optional<Extent> ColourExtent(const Image& picture, Colour colour, int left, int right) {
  std::optional<Extent> extent;
  for (int y = 0; y < picture.height; ++y) {
    for (int x = std::max(0, left); x < std::min(picture.width, right); ++x) {
      if (picture.At(x, y) != colour) {
        continue;
      }
      // The first hit sets all four sides; starting from a default Extent would pin left and top
      // at 0.
      if (!extent) {
        extent = Extent{x, y, x, y};
      }
      extent->left = std::min(extent->left, x);
      extent->right = std::max(extent->right, x);
      extent->top = std::min(extent->top, y);
      extent->bottom = std::max(extent->bottom, y);
    }
  }
  return extent;
}

}  // namespace sunmirrors::testing_x
