#include "window/web/web_session.h"

#include <SDL.h>

#include <algorithm>
#include <utility>

namespace sunmirrors {

std::unique_ptr<CanvasSurface> WebSession::MakeCanvas(const Viewport& viewport,
                                                      const FontForRatio& font) {
  return std::make_unique<CanvasSurface>(DeviceWidth(viewport), DeviceHeight(viewport),
                                         font(viewport.ratio));
}

WebSession::WebSession(const Viewport& viewport, FontForRatio font)
    : WebSession(viewport, font,
                 std::make_unique<ScaledSurface>(MakeCanvas(viewport, font), viewport.ratio,
                                                 viewport.width, viewport.height)) {}

WebSession::WebSession(const Viewport& viewport, FontForRatio font,
                       std::unique_ptr<ScaledSurface> surface)
    : font_(std::move(font)), viewport_(viewport), surface_(*surface), form_(std::move(surface)) {
  form_.Form_Initialize();
}

void WebSession::Move(float x, float y, std::int16_t buttons) {
  if (Ended()) {
    return;
  }
  ++frames_;
  form_.Form_MouseMove(buttons, 0, x, y);
}

void WebSession::Press(std::int16_t button, float x, float y) {
  if (Ended()) {
    return;
  }
  ++frames_;
  form_.Form_MouseDown(button, 0, x, y);
}

void WebSession::Key(std::int16_t code) {
  if (!Ended()) {
    form_.Form_KeyPress(code);
  }
}

void WebSession::Resize(const Viewport& viewport) {
  if (Ended()) {
    return;
  }
  if (viewport.ratio != viewport_.ratio) {
    // The picture so far was drawn for the old pixels; the next frame starts a new one.
    surface_.Replace(MakeCanvas(viewport, font_), viewport.ratio);
  } else {
    surface_.Canvas().GrowTo(DeviceWidth(viewport), DeviceHeight(viewport));
  }
  surface_.SetScreenSize(viewport.width, viewport.height);
  viewport_ = viewport;
  show_all_ = true;
}

const ShownPixels& WebSession::Show() {
  CanvasSurface& canvas = surface_.Canvas();
  const SDL_Rect visible{0, 0, std::min(DeviceWidth(viewport_), canvas.Width()),
                         std::min(DeviceHeight(viewport_), canvas.Height())};
  SDL_Rect changed = canvas.TakeChangedRect();
  if (std::exchange(show_all_, false)) {
    changed = visible;
  }
  SDL_Rect shown{0, 0, 0, 0};
  if (SDL_IntersectRect(&changed, &visible, &shown) == SDL_FALSE) {
    shown_ = {};
    return shown_;
  }
  const SDL_Surface& pixels = canvas.Pixels();
  rgba_.resize(static_cast<std::size_t>(shown.w) * static_cast<std::size_t>(shown.h) * 4);
  const auto* from = static_cast<const Uint8*>(pixels.pixels) +
                     static_cast<std::ptrdiff_t>(shown.y) * pixels.pitch +
                     static_cast<std::ptrdiff_t>(shown.x) * 4;
  // The bytes R, G, B, A, the order of the page's ImageData.
  SDL_ConvertPixels(shown.w, shown.h, SDL_PIXELFORMAT_ARGB8888, from, pixels.pitch,
                    SDL_PIXELFORMAT_RGBA32, rgba_.data(), shown.w * 4);
  shown_ = {shown.x, shown.y, shown.w, shown.h, rgba_.data()};
  return shown_;
}

}  // namespace sunmirrors
