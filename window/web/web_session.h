// The frame cycle in a browser tab: the page hands each pointer and key event to Form1, one frame
// for every pointer event, and after each batch takes the pixels the batch changed.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "window/canvas/font.h"
#include "window/form1.h"
#include "window/web/page_surface.h"
#include "window/web/viewport.h"

namespace sunmirrors {

// A rectangle of the canvas in device pixels.
struct ShownRect {
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int32_t width = 0;
  std::int32_t height = 0;
};

// The rectangles of the canvas to put on the page (none when nothing changed), and the whole
// canvas: R, G, B, A bytes (putImageData's order), rows of stride pixels.
struct ShownPixels {
  const ShownRect* rects = nullptr;
  std::int32_t count = 0;
  const std::uint8_t* rgba = nullptr;
  std::int32_t stride = 0;
  std::int32_t rows = 0;
};

// The font the text is printed in at a device pixel ratio.
using FontForRatio = std::function<Font(double ratio)>;

class WebSession {
 public:
  WebSession(const Viewport& viewport, const FontForRatio& font);

  // Button and buttons are Form1's bits (1 left, 2 right, 4 middle).
  void Move(float x, float y, std::int16_t buttons);
  void Press(std::int16_t button, float x, float y);
  void Key(std::int16_t code);
  // A new viewport: a new screen size, and at a new ratio a new, black canvas.
  void Resize(const Viewport& viewport);

  bool Ended() { return surface_.Canvas().Ended(); }
  // Frames drawn so far, one per pointer event.
  std::int32_t Frames() const { return frames_; }
  CanvasSurface& Canvas() { return surface_.Canvas(); }

  // What changed since the last call, within the viewport (the whole viewport after a resize),
  // as the canvas's changed tiles: much less than their bounding box.
  const ShownPixels& Show();

 private:
  WebSession(const Viewport& viewport, std::unique_ptr<PageSurface> surface);

  Viewport viewport_;
  PageSurface& surface_;  // Form1 owns it
  Form1 form_;
  std::vector<ShownRect> rects_;
  ShownPixels shown_;
  std::int32_t frames_ = 0;
  bool show_all_ = true;
};

}  // namespace sunmirrors
