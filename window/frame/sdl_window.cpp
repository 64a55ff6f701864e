/*
 * Creates a hidden SDL window from the platform's area and flags, then attaches the platform to
 * it. The platform is destroyed before the window, also when attaching fails. Sizes and scale are
 * asked of SDL afresh at each call.
 */
#include "window/frame/sdl_window.h"

#include <stdexcept>
#include <string>
#include <utility>

namespace sunmirrors {
namespace {

constexpr const char* Caption = "Form1";

}  // namespace

// Resizable, so that a window manager may fit it to a monitor of another size.
SdlWindow::SdlWindow(std::unique_ptr<Platform> platform) : platform_(std::move(platform)) {
  const SDL_Rect area = platform_->StartArea();
  window_ = SDL_CreateWindow(Caption, area.x, area.y, area.w, area.h,
                             SDL_WINDOW_HIDDEN | SDL_WINDOW_BORDERLESS | SDL_WINDOW_RESIZABLE |
                                 SDL_WINDOW_SKIP_TASKBAR | platform_->WindowFlags());
  if (window_ == nullptr) {
    throw std::runtime_error(std::string("cannot make the window: ") + SDL_GetError());
  }
  try {
    platform_->Attach(*window_);
  } catch (...) {
    // The destructor does not run for a constructor that throws, so both are released here, in the
    // destructor's order.
    platform_.reset();
    SDL_DestroyWindow(window_);
    throw;
  }
}

SdlWindow::~SdlWindow() {
  platform_.reset();  // what it made belongs to the window
  SDL_DestroyWindow(window_);
}

SDL_Point SdlWindow::Size() const {
  SDL_Point size{0, 0};
  SDL_GetWindowSize(window_, &size.x, &size.y);
  return size;
}

SDL_Point SdlWindow::PixelSize() const {
  SDL_Point size{0, 0};
  SDL_GetWindowSizeInPixels(window_, &size.x, &size.y);
  return size;
}

double SdlWindow::PixelScale() const {
  const SDL_Point logical = Size();
  const SDL_Point device = PixelSize();
  // A buffer 3840 wide for a window 1920 wide gives 2.0; a zero width gives 1.0 instead of a
  // division by zero.
  return logical.x > 0 && device.x > 0 ? static_cast<double>(device.x) / logical.x : 1.0;
}

}  // namespace sunmirrors
