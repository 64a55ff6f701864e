#include "window/platform/surface/surface_platform.h"

#include <stdexcept>
#include <string>

namespace sunmirrors {

SDL_Rect MonitorUnderPointer() {
  SDL_Point pointer{0, 0};
  SDL_GetGlobalMouseState(&pointer.x, &pointer.y);
  const int monitors = SDL_GetNumVideoDisplays();
  for (int i = 0; i < monitors; ++i) {
    SDL_Rect bounds{0, 0, 0, 0};
    if (SDL_GetDisplayBounds(i, &bounds) == 0 && SDL_PointInRect(&pointer, &bounds) == SDL_TRUE) {
      return bounds;
    }
  }
  SDL_Rect bounds{0, 0, 0, 0};
  if (SDL_GetDisplayBounds(0, &bounds) != 0) {
    throw std::runtime_error(std::string("the display has no size: ") + SDL_GetError());
  }
  return bounds;
}

SurfacePlatform::SurfacePlatform() : area_(MonitorUnderPointer()) {}

// Full screen over the monitor the window is made on; its buffer has the monitor's own pixels
// where the desktop scales, and the canvas fills it.
Uint32 SurfacePlatform::WindowFlags() const {
  return SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_ALLOW_HIGHDPI;
}

void SurfacePlatform::Show() {
  // Read before the window shows: a move made after that reaches a place other than this one.
  SDL_Point pointer{0, 0};
  SDL_Point origin{0, 0};
  SDL_GetGlobalMouseState(&pointer.x, &pointer.y);
  SDL_GetWindowPosition(window_, &origin.x, &origin.y);
  rest_ = SDL_Point{pointer.x - origin.x, pointer.y - origin.y};
  SDL_ShowWindow(window_);
  SDL_RaiseWindow(window_);
}

SDL_Point SurfacePlatform::ScreenSize() const {
  SDL_Point size{0, 0};
  SDL_GetWindowSize(window_, &size.x, &size.y);
  return size;
}

}  // namespace sunmirrors
