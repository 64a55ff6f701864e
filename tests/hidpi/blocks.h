// A picture drawn at a whole scale held against the same picture at scale 1: each logical pixel
// stands for a block of scale x scale device pixels, which must all have its colour except near
// a figure's edge.
#pragma once

#include <string>

#include "tests/hidpi/figure_edges.h"
#include "tests/xserver/image.h"

namespace sunmirrors::testing_x {

// Whether a pixel of a figure's edge lies within `reach` of this one, in rows and columns.
bool NearEdge(const EdgeMask& edges, int x, int y, int reach);

struct BlockComparison {
  int compared = 0;        // logical pixels away from the edges, below the skipped rows
  int compared_inked = 0;  // those of them that are not black: inside figures
  int disagreeing = 0;     // those whose block is not all their colour
  std::string first;       // where the first of those is, and what it is
};

// Compares the block of every logical pixel below the first `skip_rows` rows and farther than
// `reach` from every edge.
BlockComparison CompareBlocks(const EdgedPicture& logical, const Image& device, int scale,
                              int reach, int skip_rows);

// The least reach at which every block compared agrees.
int ReachNeeded(const EdgedPicture& logical, const Image& device, int scale, int skip_rows);

}  // namespace sunmirrors::testing_x
