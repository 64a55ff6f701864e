/*
 * Makes a hidden window from the platform's start area and flags, then attaches the platform to
 * it. The object owns both, and the platform is released before the window on failure as well as
 * at the end. The scale is worked out at each call, so no stored value has to follow a resize.
 */
#include "window/frame/sdl_window.h"

#include <stdexcept>
#include <string>
#include <utility>

namespace sunmirrors {
namespace {

constexpr const char* Caption = "Form1";

// Resizable, so that a window manager may fit it to a monitor of another size.
SDL_Window* MakeWindow(const Platform& platform) {
  const SDL_Rect area = platform.StartArea();
  const SDL_PropertiesID wanted = SDL_CreateProperties();
  if (wanted == 0) {
    throw std::runtime_error(std::string("cannot make the window: ") + SDL_GetError());
  }
  SDL_SetStringProperty(wanted, SDL_PROP_WINDOW_CREATE_TITLE_STRING, Caption);
  SDL_SetNumberProperty(wanted, SDL_PROP_WINDOW_CREATE_X_NUMBER, area.x);
  SDL_SetNumberProperty(wanted, SDL_PROP_WINDOW_CREATE_Y_NUMBER, area.y);
  SDL_SetNumberProperty(wanted, SDL_PROP_WINDOW_CREATE_WIDTH_NUMBER, area.w);
  SDL_SetNumberProperty(wanted, SDL_PROP_WINDOW_CREATE_HEIGHT_NUMBER, area.h);
  SDL_SetNumberProperty(wanted, SDL_PROP_WINDOW_CREATE_FLAGS_NUMBER,
                        static_cast<Sint64>(SDL_WINDOW_HIDDEN | SDL_WINDOW_BORDERLESS |
                                            SDL_WINDOW_RESIZABLE | platform.WindowFlags()));
  SDL_Window* window = SDL_CreateWindowWithProperties(wanted);
  SDL_DestroyProperties(wanted);
  if (window == nullptr) {
    throw std::runtime_error(std::string("cannot make the window: ") + SDL_GetError());
  }
  return window;
}

}  // namespace

// The platform member is declared before the window, so it is already set when MakeWindow reads
// it; swapping the two would break this.
SdlWindow::SdlWindow(std::unique_ptr<Platform> platform)
    : platform_(std::move(platform)), window_(MakeWindow(*platform_)) {
  // A constructor that throws gets no destructor call, so the window must be destroyed here.
  try {
    platform_->Attach(*window_);
  } catch (...) {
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
  return platform_->PixelSize();
}

double SdlWindow::PixelScale() const {
  const SDL_Point logical = Size();
  const SDL_Point device = PixelSize();
  // The cast keeps the fraction: 2880 device over 1920 logical pixels gives 1.5, not 1. A zero
  // width counts as 1.0, avoiding a division by zero.
  const double pixels =
      logical.x > 0 && device.x > 0 ? static_cast<double>(device.x) / logical.x : 1.0;
  return pixels * platform_->CoordinateScale();
}

}  // namespace sunmirrors
