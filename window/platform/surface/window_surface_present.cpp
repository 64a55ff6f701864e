#include "window/platform/surface/window_surface_present.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "window/platform/surface/ten_bit_pixels.h"

namespace sunmirrors {
namespace {

// Whether the two formats place red, green and blue in the same bits of the same 32-bit pixel.
bool SameColourBits(SDL_PixelFormat a, SDL_PixelFormat b) {
  const SDL_PixelFormatDetails* first = SDL_GetPixelFormatDetails(a);
  const SDL_PixelFormatDetails* second = SDL_GetPixelFormatDetails(b);
  return first != nullptr && second != nullptr && first->bytes_per_pixel == 4 &&
         second->bytes_per_pixel == 4 && first->Rmask == second->Rmask &&
         first->Gmask == second->Gmask && first->Bmask == second->Bmask;
}

}  // namespace

SDL_Surface& WindowSurfacePresent::Source(SDL_Surface& canvas, SDL_PixelFormat shown) {
  if (canvas.format == shown || !SameColourBits(canvas.format, shown)) {
    return canvas;
  }
  // SDL converts every pixel between the canvas's ARGB and Windows' XRGB otherwise: 0.25 ms of
  // a frame's 34 rectangles at 1280x720 under Wine, against a copy's few microseconds.
  if (!view_ || view_->pixels != canvas.pixels || view_->w != canvas.w || view_->h != canvas.h ||
      view_->pitch != canvas.pitch || view_->format != shown) {
    view_.reset(SDL_CreateSurfaceFrom(canvas.w, canvas.h, shown, canvas.pixels, canvas.pitch));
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
  SDL_Surface& source = Source(canvas, shown->format);
  // Ten bits a colour are widened as the program's shared memory widens them, not as SDL does.
  const bool ten_bits = shown->format == SDL_PIXELFORMAT_XRGB2101010 &&
                        canvas.format == SDL_PIXELFORMAT_ARGB8888 && !SDL_MUSTLOCK(shown);
  // A blit clips to the canvas itself.
  const SDL_Rect whole{0, 0, ten_bits ? std::min(shown->w, canvas.w) : shown->w,
                       ten_bits ? std::min(shown->h, canvas.h) : shown->h};
  shown_.clear();
  for (const SDL_Rect& rect : rects) {
    SDL_Rect part{0, 0, 0, 0};
    if (!SDL_GetRectIntersection(&rect, &whole, &part)) {
      continue;
    }
    if (ten_bits) {
      ToTenBits(static_cast<const Uint32*>(canvas.pixels), canvas.pitch / 4,
                static_cast<Uint32*>(shown->pixels), shown->pitch / 4, part);
      shown_.push_back(part);
    } else if (SDL_BlitSurface(&source, &part, shown, &part)) {
      shown_.push_back(part);
    }
  }
  if (!shown_.empty()) {
    SDL_UpdateWindowSurfaceRects(&window, shown_.data(), static_cast<int>(shown_.size()));
  }
}

}  // namespace sunmirrors
