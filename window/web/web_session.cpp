/*
 * Passes pointer and key events to the form, whose drawing lands on a canvas shared through
 * surface_, then reports the changed rectangles and the pixels to copy. Once the canvas has ended,
 * input and resizes are ignored, but Show still answers.
 */
#include "window/web/web_session.h"

#include <SDL3/SDL.h>

#include <algorithm>
#include <utility>

namespace sunmirrors {

WebSession::WebSession(const Viewport& viewport, const FontForRatio& font)
    : WebSession(viewport, std::make_unique<PageSurface>(
                               DeviceWidth(viewport), DeviceHeight(viewport), viewport.ratio,
                               font(viewport.ratio), viewport.width, viewport.height)) {}

// surface_ must be declared before form_: it binds to the object while the pointer still holds it,
// before the move empties it.
WebSession::WebSession(const Viewport& viewport, std::unique_ptr<PageSurface> surface)
    : viewport_(viewport), surface_(*surface), form_(std::move(surface)) {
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
  // At a new ratio the picture so far was drawn for the old pixels; the next frame starts a new
  // one.
  surface_.Fit(DeviceWidth(viewport), DeviceHeight(viewport), viewport.ratio);
  surface_.SetScreenSize(viewport.width, viewport.height);
  viewport_ = viewport;
  show_all_ = true;
}

const ShownPixels& WebSession::Show() {
  CanvasSurface& canvas = surface_.Canvas();
  // Device sizes are rounded: 601 field pixels at ratio 1.5 give 902.
  const SDL_Rect visible{0, 0, std::min(DeviceWidth(viewport_), canvas.Width()),
                         std::min(DeviceHeight(viewport_), canvas.Height())};
  // Taken even when the whole viewport replaces them, so the same tiles don't come back next time.
  std::vector<SDL_Rect> changed = canvas.TakeChangedTiles();
  if (std::exchange(show_all_, false)) {
    changed = {visible};
  }
  rects_.clear();
  for (const SDL_Rect& rect : changed) {
    SDL_Rect shown{0, 0, 0, 0};
    if (SDL_GetRectIntersection(&rect, &visible, &shown)) {
      rects_.push_back({shown.x, shown.y, shown.w, shown.h});
    }
  }
  // The page surface draws in the page's byte order: the canvas's own pixels are shown.
  const SDL_Surface& pixels = canvas.Pixels();
  // The result points into rects_ and the canvas, so the next Show overwrites it. Pitch is in
  // bytes: 3200 gives a stride of 800 pixels.
  shown_ = {rects_.data(), static_cast<std::int32_t>(rects_.size()),
            static_cast<const std::uint8_t*>(pixels.pixels), pixels.pitch / 4, pixels.h};
  return shown_;
}

}  // namespace sunmirrors
