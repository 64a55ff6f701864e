#include "window/sdl/sdl_window.h"

#include <cstdlib>
#include <stdexcept>
#include <string>

namespace sunmirrors {
namespace {

constexpr const char* Caption = "Form1";

// The variable's value, or nullptr when it is unset or empty.
const char* Setting(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0' ? value : nullptr;
}

std::string DisplayName() {
  const char* name = Setting("DISPLAY");
  name = name != nullptr ? name : Setting("WAYLAND_DISPLAY");
  return name != nullptr ? name : "";
}

// Only drivers that show a window on a desktop: without this SDL falls back to an offscreen
// driver, and the program would run invisibly instead of saying there is no display.
std::string DesktopDrivers() {
  std::string drivers = Setting("DISPLAY") != nullptr ? "x11" : "";
  if (Setting("WAYLAND_DISPLAY") != nullptr) {
    drivers += drivers.empty() ? "wayland" : ",wayland";
  }
  return drivers;
}

}  // namespace

SdlVideo::SdlVideo() {
  if (Setting("SDL_VIDEODRIVER") == nullptr) {
    const std::string drivers = DesktopDrivers();
    if (drivers.empty()) {
      throw std::runtime_error("no display: neither DISPLAY nor WAYLAND_DISPLAY is set");
    }
    SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
  }
  // The window shows the canvas through the display's own framebuffer (XShm on X11): no GPU
  // context and no driver threads for what is a pixel copy.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  // A click that focuses the window draws its frame too.
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  // A demo has no business keeping the screen saver off.
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    throw std::runtime_error("cannot open the display " + DisplayName() + ": " + SDL_GetError());
  }
}

SdlVideo::~SdlVideo() {
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

SdlWindow::SdlWindow() {
  SDL_Rect bounds{0, 0, 0, 0};
  if (SDL_GetDisplayBounds(0, &bounds) != 0) {
    throw std::runtime_error(std::string("the display has no size: ") + SDL_GetError());
  }
  // Placed and sized over the display as well as full-screen, for desktops without a window
  // manager to carry out the full-screen request.
  window_ = SDL_CreateWindow(Caption, bounds.x, bounds.y, bounds.w, bounds.h,
                             SDL_WINDOW_HIDDEN | SDL_WINDOW_BORDERLESS |
                                 SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_SKIP_TASKBAR);
  if (window_ == nullptr) {
    throw std::runtime_error(std::string("cannot make the window: ") + SDL_GetError());
  }
}

SdlWindow::~SdlWindow() {
  SDL_DestroyWindow(window_);
}

void SdlWindow::Show() {
  SDL_ShowWindow(window_);
}

SDL_Point SdlWindow::DisplaySize() const {
  SDL_DisplayMode mode{};
  const int display = SDL_GetWindowDisplayIndex(window_);
  if (display < 0 || SDL_GetDesktopDisplayMode(display, &mode) != 0) {
    return Size();
  }
  return {mode.w, mode.h};
}

SDL_Point SdlWindow::Size() const {
  SDL_Point size{0, 0};
  SDL_GetWindowSize(window_, &size.x, &size.y);
  return size;
}

void SdlWindow::Present(SDL_Surface& canvas, const SDL_Rect& rect) {
  SDL_Surface* shown = SDL_GetWindowSurface(window_);
  if (shown == nullptr || SDL_RectEmpty(&rect) == SDL_TRUE) {
    return;
  }
  SDL_Rect from = rect;
  SDL_Rect to = rect;
  SDL_SetSurfaceBlendMode(&canvas, SDL_BLENDMODE_NONE);
  SDL_BlitSurface(&canvas, &from, shown, &to);
  if (SDL_RectEmpty(&to) == SDL_FALSE) {
    SDL_UpdateWindowSurfaceRects(window_, &to, 1);
  }
}

}  // namespace sunmirrors
