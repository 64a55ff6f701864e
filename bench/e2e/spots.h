// Where the bench puts the pointer, as parts of the screen so that every size sees the same
// picture. Each figure waits for the pixel under the pointer to turn green (every sun ray starts
// there), so a spot must be one that no ray of the frame before can already cover: the rays run
// down from the last spot to the pivots near the bottom centre.
#pragma once

namespace sunmirrors::bench {

struct Spot {
  int x = 0;
  int y = 0;
};

// Where the pointer rests while a client starts: a corner the window appears under.
Spot Park(int width, int height);
// The moves sent while a client starts, alternating between two spots a pixel apart.
Spot StartSpot(int width, int height, int k);
// The k-th single move: alternately near the top left and the top right.
Spot LatencySpot(int width, int height, int k);
// Where the pointer goes, and is seen to have been drawn, before a flood.
Spot SettleSpot(int width, int height);
// The i-th move of a flood but its last: a band across the upper middle of the screen, every
// move a different place from the one before, so that each is one motion event.
Spot FloodSpot(int width, int height, int i);
// The last move of the r-th flood (r < 4): near the top right corner, where no earlier move's ray
// reaches, nor the last flood's.
Spot FloodEnd(int width, int height, int r);

}  // namespace sunmirrors::bench
