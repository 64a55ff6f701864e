/*
 * Holds a picture drawn at a whole scale against its scale-1 counterpart, block by block. Both the
 * comparison and the search for a reach check the sizes first, then walk the logical pixels below
 * the skipped rows. The comparison passes over pixels near an edge; the search measures how near
 * the mismatches lie.
 */
#include "tests/hidpi/blocks.h"

#include <algorithm>
#include <sstream>
#include <stdexcept>

#include "field/palette.h"

namespace sunmirrors::testing_x {
namespace {

// At scale 2, logical (3, 5) stands for device columns 6 to 7 and rows 10 to 11.
bool BlockIs(const Image& device, int scale, int x, int y, Colour colour) {
  for (int dy = 0; dy < scale; ++dy) {
    for (int dx = 0; dx < scale; ++dx) {
      if (device.At(x * scale + dx, y * scale + dy) != colour) {
        return false;
      }
    }
  }
  return true;
}

void CheckSizes(const Image& logical, const Image& device, int scale) {
  if (device.width != logical.width * scale || device.height != logical.height * scale) {
    throw std::invalid_argument("the device picture is not the logical one times the scale");
  }
}

}  // namespace

// The square searched is cut off at the mask's borders; reach 0 looks at the pixel alone.
bool NearEdge(const EdgeMask& edges, int x, int y, int reach) {
  for (int ny = std::max(0, y - reach); ny <= std::min(edges.height - 1, y + reach); ++ny) {
    for (int nx = std::max(0, x - reach); nx <= std::min(edges.width - 1, x + reach); ++nx) {
      if (edges.At(nx, ny)) {
        return true;
      }
    }
  }
  return false;
}

BlockComparison CompareBlocks(const EdgedPicture& logical, const Image& device, int scale,
                              int reach, int skip_rows) {
  const Image& picture = logical.picture;
  CheckSizes(picture, device, scale);
  BlockComparison result;
  for (int y = skip_rows; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      if (NearEdge(logical.edges, x, y, reach)) {
        continue;
      }
      const Colour colour = picture.At(x, y);
      ++result.compared;
      result.compared_inked += colour != Black ? 1 : 0;
      // The old count is 0 only at the first mismatch, so only that one is described.
      if (!BlockIs(device, scale, x, y, colour) && result.disagreeing++ == 0) {
        std::ostringstream where;
        where << "the block of (" << x << ", " << y << ") is not all " << std::hex << colour;
        result.first = where.str();
      }
    }
  }
  return result;
}

int ReachNeeded(const EdgedPicture& logical, const Image& device, int scale, int skip_rows) {
  const Image& picture = logical.picture;
  CheckSizes(picture, device, scale);
  const int farthest = std::max(picture.width, picture.height);
  int needed = 0;
  for (int y = skip_rows; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      if (BlockIs(device, scale, x, y, picture.At(x, y))) {
        continue;
      }
      // The reach never shrinks: mismatches 0 and 2 pixels from their nearest edges give 2. The
      // cap ends the search when the mask has no edge at all.
      while (needed < farthest && !NearEdge(logical.edges, x, y, needed)) {
        ++needed;
      }
    }
  }
  return needed;
}

}  // namespace sunmirrors::testing_x
