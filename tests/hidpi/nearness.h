// A picture drawn at a fractional scale held against the scale-1 picture enlarged: a logical
// pixel is one or two device pixels there, so a figure's edge may fall a device pixel either
// way, but no farther, and nothing in between the palette's colours may appear.
#pragma once

#include <optional>
#include <string>

#include "field/surface.h"
#include "tests/xserver/image.h"

namespace sunmirrors::testing_x {

// The logical picture enlarged to this size in device pixels at this scale: each device pixel
// takes the colour of the logical pixel its centre falls in.
Image Enlarged(const Image& logical, double scale, int width, int height);

struct Nearness {
  int unmatched = 0;  // lit pixels of either picture with nothing lit near in the other
  std::string first;  // where the first of those is, and which picture it is in
};

// How near a figure at this scale lies to the scale-1 picture enlarged, in device pixels: that
// picture's edges lie up to half a logical pixel from the figure's own, the canvas's up to half
// a device pixel, and the enlargement moves them by up to half a device pixel more.
int NearReach(double scale);

// Whether every pixel that is not black, from row `from_row` down, has one that is not black in
// the other picture (of the same size) within `reach` rows and columns, both ways. Colours are
// not matched: where figures overlap, which one shows at a device pixel may differ.
Nearness CompareNear(const Image& shown, const Image& reference, int reach, int from_row);

// The first pixel from row `from_row` down that is none of the field's colours (black, red,
// yellow, rose, green), as a message; nothing when there is none.
std::optional<std::string> FirstBlend(const Image& picture, int from_row);

// The smallest rectangle holding every pixel of this colour whose column lies in [left, right),
// inclusive corners; nothing when there is no such pixel.
struct Extent {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  double CentreX() const { return (left + right) / 2.0; }
  double CentreY() const { return (top + bottom) / 2.0; }
};
std::optional<Extent> ColourExtent(const Image& picture, Colour colour, int left, int right);

}  // namespace sunmirrors::testing_x
