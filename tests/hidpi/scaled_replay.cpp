/*
 * Draws a run of pointer moves in memory, with a Form1 on a ScaledSurface, and reads the finished
 * canvas back as an Image. ScaledReplay turns its moves into steps for ScaledReplaySteps, where
 * the drawing happens. One form lives through the whole run, so each step acts on what the earlier
 * ones left.
 */
#include "tests/hidpi/scaled_replay.h"

#include <cmath>
#include <memory>
#include <utility>

#include "field/palette.h"
#include "window/canvas/scaled_surface.h"
#include "window/form1.h"

namespace sunmirrors::testing_x {

// Halves round away from zero: 5 logical pixels at 1.5 are 7.5, so 8.
int DevicePixels(int logical_pixels, double scale) {
  return static_cast<int>(std::lround(logical_pixels * scale));
}

Image CanvasImage(CanvasSurface& canvas) {
  Image image{canvas.Width(), canvas.Height(), {}};
  image.pixels.reserve(static_cast<std::size_t>(image.width) *
                       static_cast<std::size_t>(image.height));
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      image.pixels.push_back(canvas.PixelAt(x, y));
    }
  }
  return image;
}

Image ScaledReplay(int width, int height, double scale, const std::vector<Move>& moves) {
  return ScaledReplaySteps(width, height, scale,
                           std::vector<ScaledStep>(moves.begin(), moves.end()));
}

Image ScaledReplaySteps(int width, int height, double scale, const std::vector<ScaledStep>& steps) {
  auto owned =
      std::make_unique<ScaledSurface>(DevicePixels(width, scale), DevicePixels(height, scale),
                                      scale, FontAtScale(Font::Find().Path(), scale));
  owned->SetScreenSize(width, height);
  // Taken before the pointer moves into the form, since owned is null afterwards; the surface
  // itself stays where it is.
  ScaledSurface& surface = *owned;
  Form1 form(std::move(owned));
  form.Form_Initialize();
  for (const ScaledStep& step : steps) {
    if (const auto* move = std::get_if<Move>(&step)) {
      form.Main(static_cast<float>(move->x), static_cast<float>(move->y), 0);
    } else if (const auto* change = std::get_if<NewScale>(&step)) {
      // The canvas is sized in device pixels, the screen in logical ones: 640x360 at 1.5 gives a
      // 960x540 canvas.
      surface.FitCanvas(DevicePixels(change->width, change->scale),
                        DevicePixels(change->height, change->scale), change->scale);
      surface.SetScreenSize(change->width, change->height);
    } else {
      // Drawn on the canvas directly, so the corners are device pixels and no scale is applied.
      // The form is not told.
      CanvasSurface& canvas = surface.Canvas();
      canvas.Box(0, 0, static_cast<float>(canvas.Width() - 1),
                 static_cast<float>(canvas.Height() - 1), Black);
    }
  }
  return CanvasImage(surface.Canvas());
}

}  // namespace sunmirrors::testing_x
