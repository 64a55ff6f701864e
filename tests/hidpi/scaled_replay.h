// The scaled surface's own picture of a run of pointer moves: what a window on an output of that
// scale must show, drawn without a display.
#pragma once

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

// The whole canvas, as colours.
Image CanvasImage(CanvasSurface& canvas);

}  // namespace sunmirrors::testing_x
