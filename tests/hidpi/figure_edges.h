// The scale-1 picture of a run of pointer moves together with its figures' edges: where a figure
// drawn at a larger scale may differ from the blocks of its scale-1 pixels.
#pragma once

#include <vector>

#include "tests/xserver/image.h"
#include "tests/xserver/replay.h"

namespace sunmirrors::testing_x {

// Pixels on a figure's edge, row by row. A figure is one segment, point or box as drawn, in any
// colour and erasing ones included; its edge is each pixel it covers beside one it does not, in
// rows, columns or diagonally, and each such pixel beside it. Edges count even where another
// figure covers them: two overlapping rays may leave a gap between them at another scale.
struct EdgeMask {
  int width = 0;
  int height = 0;
  std::vector<bool> edge;

  bool At(int x, int y) const {
    return edge[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                static_cast<std::size_t>(x)];
  }
};

struct EdgedPicture {
  Image picture;  // what Replay draws for the same moves
  EdgeMask edges;
};

// Draws the moves as Replay does on a screen of this size, noting every figure's edge.
EdgedPicture EdgedReplay(int width, int height, const std::vector<Move>& moves);

}  // namespace sunmirrors::testing_x
