#include "window/platform/surface/window_surface_present.h"

#include <stdexcept>
#include <string>

namespace sunmirrors {
namespace {

// Whether the two formats place red, green and blue in the same bits of the same 32-bit pixel.
bool SameColourBits(const SDL_PixelFormat& a, const SDL_PixelFormat& b) {
  return a.BytesPerPixel == 4 && b.BytesPerPixel == 4 && a.Rmask == b.Rmask && a.Gmask == b.Gmask &&
         a.Bmask == b.Bmask;
}

}  // namespace

SDL_Surface& WindowSurfacePresent::Source(SDL_Surface& canvas, const SDL_PixelFormat& shown) {
  if (canvas.format->format == shown.format || !SameColourBits(*canvas.format, shown)) {
    return canvas;
  }
  // SDL converts every pixel between the canvas's ARGB and Windows' XRGB otherwise: 0.25 ms of
  // a frame's 34 rectangles at 1280x720 under Wine, against a copy's few microseconds.
  if (!view_ || view_->pixels != canvas.pixels || view_->w != canvas.w || view_->h != canvas.h ||
      view_->pitch != canvas.pitch || view_->format->format != shown.format) {
    view_.reset(SDL_CreateRGBSurfaceWithFormatFrom(canvas.pixels, canvas.w, canvas.h, 32,
                                                   canvas.pitch, shown.format));
    if (!view_) {
      return canvas;
    }
    SDL_SetSurfaceBlendMode(view_.get(), SDL_BLENDMODE_NONE);
  }
  return *view_;
}

void WindowSurfacePresent::Present(SDL_Window& window, SDL_Surface& canvas,
                                   const std::vector<SDL_Rect>& rects) {
  SDL_Surface* shown = SDL_GetWindowSurface(&window);
  if (shown == nullptr) {
    throw std::runtime_error(std::string("cannot show the window: ") + SDL_GetError());
  }
  SDL_SetSurfaceBlendMode(&canvas, SDL_BLENDMODE_NONE);
  SDL_Surface& source = Source(canvas, *shown->format);
  shown_.clear();
  for (const SDL_Rect& rect : rects) {
    SDL_Rect from = rect;
    SDL_Rect to = rect;
    SDL_BlitSurface(&source, &from, shown, &to);
    if (SDL_RectEmpty(&to) == SDL_FALSE) {
      shown_.push_back(to);
    }
  }
  if (!shown_.empty()) {
    SDL_UpdateWindowSurfaceRects(&window, shown_.data(), static_cast<int>(shown_.size()));
  }
}

}  // namespace sunmirrors
