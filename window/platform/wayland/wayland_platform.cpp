#include "window/platform/wayland/wayland_platform.h"

#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <string>

#include "window/platform/wayland/wayland_plasma_shell.h"

namespace sunmirrors {
namespace {

SDL_Rect FirstDisplay() {
  SDL_Rect bounds{0, 0, 0, 0};
  const SDL_DisplayID display = SDL_GetPrimaryDisplay();
  if (display == 0 || !SDL_GetDisplayBounds(display, &bounds)) {
    throw std::runtime_error(std::string("the display has no size: ") + SDL_GetError());
  }
  return bounds;
}

}  // namespace

WaylandPlatform::WaylandPlatform() : area_(FirstDisplay()) {}

WaylandPlatform::~WaylandPlatform() {
  reader_.reset();  // before what its events are for
  shm_.reset();     // belongs to the window
}

// The window's buffer has the output's resolution and the program fills it; SDL draws nothing
// into it and loads no graphics library for it.
SDL_WindowFlags WaylandPlatform::WindowFlags() const {
  return SDL_WINDOW_FULLSCREEN | SDL_WINDOW_HIGH_PIXEL_DENSITY;
}

void WaylandPlatform::Attach(SDL_Window& window) {
  window_ = &window;
  connection_ = WaylandConnection::Of(window);
  shm_ = WaylandShmPresent::For(window, [this] { return PixelSize(); });
  if (!shm_) {
    throw std::runtime_error(
        "cannot show the window: the compositor takes no shared memory in "
        "32-bit xRGB");
  }
}

void WaylandPlatform::Show() {
  reader_ = std::make_unique<WaylandReader>(connection_->Display());
  SDL_ShowWindow(window_);
  // SDL asks for full screen once the window is shown: the first picture waits for the answer, or
  // the window would appear elsewhere first and move under a resting pointer.
  SDL_SyncWindow(window_);
  SDL_RaiseWindow(window_);
  SkipPlasmaTaskbar(window_);  // nothing of SDL's keeps a Wayland window off a task bar
}

SDL_Point WaylandPlatform::ScreenSize() const {
  SDL_Point size{0, 0};
  SDL_GetWindowSize(window_, &size.x, &size.y);
  return size;
}

// SDL 3.2 takes a new scale for its window only from the compositor's preferred scale (the
// fractional-scale protocol, or wl_surface 6), or when the window enters or leaves an output.
// Where the compositor sends none of those (sway 1.7), a new scale of the output leaves SDL's
// buffer size at the old scale, and the compositor shows it shrunk or blown up. The full-screen
// window covers its output, so its buffer has the output's own pixels: the window's logical size
// times the output's scale, as SDL reads it from the output's logical size, rounded half away
// from zero as the fractional-scale protocol asks.
SDL_Point WaylandPlatform::PixelSize() const {
  const SDL_DisplayMode* mode = SDL_GetDesktopDisplayMode(SDL_GetDisplayForWindow(window_));
  if (mode == nullptr || !(mode->pixel_density > 0)) {
    return SdlPixelSize(*window_);
  }
  SDL_Point size{0, 0};
  SDL_GetWindowSize(window_, &size.x, &size.y);
  const double scale = mode->pixel_density;
  return {static_cast<int>(std::lround(size.x * scale)),
          static_cast<int>(std::lround(size.y * scale))};
}

bool WaylandPlatform::Moves(const Input& pointer) {
  if (pointer.kind == Input::Kind::Press) {
    gate_.Pressed(pointer.x, pointer.y);
    return true;
  }
  return gate_.Moved(pointer.x, pointer.y);
}

void WaylandPlatform::Present(SDL_Surface& canvas, const std::vector<SDL_Rect>& rects) {
  shm_->Present(canvas, rects);
}

void WaylandPlatform::BeforeDrawing() {
  // The reader reads the connection already; reading here too would make each frame wait for it.
  if (!reader_) {
    shm_->ReadArrived();
  }
}

void WaylandPlatform::Sleep(int quit) {
  connection_->WaitForEvents(quit, reader_ ? reader_->Descriptor() : -1);
  if (reader_) {
    reader_->Drain();
  }
}

int WaylandPlatform::QuitStatus() const {
  if (!connection_->Lost()) {
    return 0;
  }
  std::fputs("sunmirrors: lost the connection to the display\n", stderr);
  return 1;
}

}  // namespace sunmirrors
