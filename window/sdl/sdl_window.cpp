#include "window/sdl/sdl_window.h"

#include <stdexcept>
#include <string>

namespace sunmirrors {
namespace {

constexpr const char* Caption = "Form1";

SDL_Rect StartArea(const std::string& driver) {
  if (driver == "x11") {
    if (const std::optional<SDL_Rect> monitor = X11StartArea()) {
      return *monitor;
    }
  }
  SDL_Rect bounds{0, 0, 0, 0};
  if (SDL_GetDisplayBounds(0, &bounds) != 0) {
    throw std::runtime_error(std::string("the display has no size: ") + SDL_GetError());
  }
  return bounds;
}

}  // namespace

SdlWindow::SdlWindow(const std::string& driver) : area_(StartArea(driver)) {
  // Placed and sized over the monitor as well as full-screen, for desktops without a window
  // manager to carry out the full-screen request.
  window_ = SDL_CreateWindow(Caption, area_.x, area_.y, area_.w, area_.h,
                             SDL_WINDOW_HIDDEN | SDL_WINDOW_BORDERLESS |
                                 SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_SKIP_TASKBAR);
  if (window_ == nullptr) {
    throw std::runtime_error(std::string("cannot make the window: ") + SDL_GetError());
  }
  if (driver == "x11") {
    x11_ = X11Screen::Watch(window_);
  }
}

SdlWindow::~SdlWindow() {
  SDL_DestroyWindow(window_);
}

void SdlWindow::Show() {
  SDL_ShowWindow(window_);
}

SDL_Point SdlWindow::Size() const {
  SDL_Point size{0, 0};
  SDL_GetWindowSize(window_, &size.x, &size.y);
  return size;
}

SDL_Point SdlWindow::ScreenSize() const {
  return x11_ ? SDL_Point{area_.w, area_.h} : Size();
}

bool SdlWindow::IsScreenChange(const SDL_SysWMmsg& message) const {
  return x11_ && x11_->IsChange(message);
}

bool SdlWindow::FollowScreen(const SDL_SysWMmsg& message) {
  if (!IsScreenChange(message)) {
    return false;
  }
  area_ = x11_->AreaFor(area_);
  x11_->Cover(area_);
  return true;
}

void SdlWindow::Present(SDL_Surface& canvas, const std::vector<SDL_Rect>& rects) {
  SDL_Surface* shown = SDL_GetWindowSurface(window_);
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
    SDL_UpdateWindowSurfaceRects(window_, shown_.data(), static_cast<int>(shown_.size()));
  }
}

}  // namespace sunmirrors
