// The segments last drawn, to tell one drawn again unchanged: such a segment changes no pixel of
// a tile nothing else was drawn into since, and that tile need not be copied to the screen.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "field/surface.h"

namespace sunmirrors {

class SegmentMemo {
 public:
  struct Segment {
    int x1;
    int y1;
    int x2;
    int y2;
    Colour colour;
    int pen;
  };

  // The figure number the same segment was last drawn as, if it is remembered; it is remembered
  // from now on as drawn as this figure.
  std::optional<std::uint32_t> LastDrawnAs(const Segment& segment, std::uint32_t figure);
  void Forget() { drawn_.clear(); }

 private:
  struct Drawn {
    Segment segment;
    std::uint32_t figure;  // the number it was last drawn as
  };
  std::vector<Drawn> drawn_;  // the latest ones
};

}  // namespace sunmirrors
