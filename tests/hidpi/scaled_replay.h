// The scaled surface's own picture of a run of pointer moves: what a window on an output of that
// scale must show, drawn without a display.
#pragma once

#include <variant>
#include <vector>

#include "tests/xserver/image.h"
#include "tests/xserver/replay.h"
#include "window/canvas/canvas_surface.h"

namespace sunmirrors::testing_x {

// The size of the canvas for a screen of this many logical pixels at this scale.
int DevicePixels(int logical_pixels, double scale);

// Lays the field out on a screen of this size in logical pixels, drawn on a canvas of that size
// times the scale, then draws one frame for each move (in logical pixels), as the program does.
// Returns the whole canvas.
Image ScaledReplay(int width, int height, double scale, const std::vector<Move>& moves);

// A new scale of the output between moves: its new size in logical pixels, and the scale.
struct NewScale {
  int width;
  int height;
  double scale;
};
// The canvas made black, as a new scale makes it: for the scale-1 picture of a run whose scale
// changed, where a NewScale of the same scale keeps the picture.
struct Blank {};
using ScaledStep = std::variant<Move, NewScale, Blank>;

// The same with scale changes among the moves, each taken as the program takes one: a new black
// canvas of that size times the scale (at the same scale, the canvas grown), and the screen's new
// logical size, for the next frames.
Image ScaledReplaySteps(int width, int height, double scale, const std::vector<ScaledStep>& steps);

// The whole canvas, as colours.
Image CanvasImage(CanvasSurface& canvas);

}  // namespace sunmirrors::testing_x
