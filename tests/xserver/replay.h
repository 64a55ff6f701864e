// The canvas's own picture of a run of pointer moves and screen-size changes: what a window
// running the same run must show.
#pragma once

#include <variant>
#include <vector>

#include "tests/xserver/image.h"

namespace sunmirrors::testing_x {

// A frame for the pointer at this place, in the window's coordinates.
struct Move {
  int x = 0;
  int y = 0;
};

// The area the window covers takes this size.
struct NewScreen {
  int width = 0;
  int height = 0;
};

using Step = std::variant<Move, NewScreen>;

// Lays the field out on a canvas of this size, then takes each step in turn, as the program does:
// a move draws one frame; a new screen grows the canvas (keeping what was drawn) and becomes the
// size the field reads. Returns the top-left part of the canvas of the last screen size.
Image Replay(int width, int height, const std::vector<Step>& steps);

}  // namespace sunmirrors::testing_x
