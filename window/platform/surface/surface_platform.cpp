#include "window/platform/surface/surface_platform.h"

#include <cmath>
#include <stdexcept>
#include <string>

namespace sunmirrors {

SDL_Rect MonitorUnderPointer() {
  SDL_FPoint pointer{0, 0};
  SDL_GetGlobalMouseState(&pointer.x, &pointer.y);
  const SDL_Point at{static_cast<int>(std::floor(pointer.x)),
                     static_cast<int>(std::floor(pointer.y))};
  SDL_DisplayID display = SDL_GetDisplayForPoint(&at);
  if (display == 0) {
    display = SDL_GetPrimaryDisplay();
  }
  SDL_Rect bounds{0, 0, 0, 0};
  if (display == 0 || !SDL_GetDisplayBounds(display, &bounds)) {
    throw std::runtime_error(std::string("the display has no size: ") + SDL_GetError());
  }
  return bounds;
}

SurfacePlatform::SurfacePlatform() : area_(MonitorUnderPointer()) {}

// Full screen over the monitor the window is made on; its buffer has the monitor's own pixels
// where the desktop scales, and the canvas fills it.
SDL_WindowFlags SurfacePlatform::WindowFlags() const {
  return SDL_WINDOW_FULLSCREEN | SDL_WINDOW_HIGH_PIXEL_DENSITY;
}

void SurfacePlatform::Show() {
  // Read before the window shows: a move made after that reaches a place other than this one.
  SDL_FPoint pointer{0, 0};
  SDL_Point origin{0, 0};
  SDL_GetGlobalMouseState(&pointer.x, &pointer.y);
  SDL_GetWindowPosition(window_, &origin.x, &origin.y);
  const double scale = CoordinateScale();
  gate_.RestsAt(static_cast<int>(std::floor((pointer.x - static_cast<float>(origin.x)) / scale)),
                static_cast<int>(std::floor((pointer.y - static_cast<float>(origin.y)) / scale)));
  SDL_ShowWindow(window_);
  SDL_RaiseWindow(window_);
}

SDL_Point SurfacePlatform::ScreenSize() const {
  SDL_Point size{0, 0};
  SDL_GetWindowSize(window_, &size.x, &size.y);
  const double scale = CoordinateScale();
  return {static_cast<int>(std::lround(size.x / scale)),
          static_cast<int>(std::lround(size.y / scale))};
}

double SurfacePlatform::CoordinateScale() const {
  const float shown = SDL_GetWindowDisplayScale(window_);
  const float density = SDL_GetWindowPixelDensity(window_);
  return shown > 0 && density > 0 ? static_cast<double>(shown) / density : 1.0;
}

bool SurfacePlatform::Moves(const Input& pointer) {
  if (pointer.kind == Input::Kind::Press) {
    gate_.Pressed(pointer.x, pointer.y);
    return true;
  }
  return gate_.Moved(pointer.x, pointer.y);
}

void SurfacePlatform::Sleep(int /*quit*/) {
  SDL_Event event;
  SDL_WaitEvent(&event);
}

}  // namespace sunmirrors
