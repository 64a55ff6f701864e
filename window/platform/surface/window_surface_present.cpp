#include "window/platform/surface/window_surface_present.h"

#include <stdexcept>
#include <string>

namespace sunmirrors {

void WindowSurfacePresent::Present(SDL_Window& window, SDL_Surface& canvas,
                                   const std::vector<SDL_Rect>& rects) {
  SDL_Surface* shown = SDL_GetWindowSurface(&window);
  if (shown == nullptr) {
    throw std::runtime_error(std::string("cannot show the window: ") + SDL_GetError());
  }
  SDL_SetSurfaceBlendMode(&canvas, SDL_BLENDMODE_NONE);
  shown_.clear();
  for (const SDL_Rect& rect : rects) {
    SDL_Rect from = rect;
    SDL_Rect to = rect;
    SDL_BlitSurface(&canvas, &from, shown, &to);
    if (SDL_RectEmpty(&to) == SDL_FALSE) {
      shown_.push_back(to);
    }
  }
  if (!shown_.empty()) {
    SDL_UpdateWindowSurfaceRects(&window, shown_.data(), static_cast<int>(shown_.size()));
  }
}

}  // namespace sunmirrors
