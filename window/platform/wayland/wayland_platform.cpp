#include "window/platform/wayland/wayland_platform.h"

#include <stdexcept>
#include <string>

#include "window/platform/wayland/wayland_plasma_shell.h"
#include "window/platform/wayland/wayland_window_flags.h"

namespace sunmirrors {
namespace {

SDL_Rect FirstDisplay() {
  SDL_Rect bounds{0, 0, 0, 0};
  if (SDL_GetDisplayBounds(0, &bounds) != 0) {
    throw std::runtime_error(std::string("the display has no size: ") + SDL_GetError());
  }
  return bounds;
}

}  // namespace

WaylandPlatform::WaylandPlatform() : area_(FirstDisplay()) {}

WaylandPlatform::~WaylandPlatform() {
  reader_.reset();    // before what its events are for
  renderer_.reset();  // both belong to the window
  shm_.reset();
}

// The window's buffer has the output's resolution and the program fills it. SDL 2.26's Wayland
// driver makes every window that is not a Vulkan one an OpenGL one (it loads EGL, 50 MB of it with
// Mesa); where the compositor takes shared memory the window is a Vulkan one instead, else an
// OpenGL one for the renderer that stands in.
Uint32 WaylandPlatform::WindowFlags() const {
  return SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_ALLOW_HIGHDPI | WaylandWindowFlags();
}

void WaylandPlatform::Attach(SDL_Window& window) {
  window_ = &window;
  connection_ = WaylandConnection::Of(&window);
}

void WaylandPlatform::Show() {
  if (connection_) {
    reader_ = std::make_unique<WaylandReader>(connection_->Display());
  }
  SDL_ShowWindow(window_);
  SDL_RaiseWindow(window_);
  SkipPlasmaTaskbar(window_);  // SDL's flag reaches no task bar on Wayland
  // The renderer only where the compositor refuses the canvas's pixels in shared memory.
  shm_ = WaylandShmPresent::For(window_);
  if (shm_) {
    return;
  }
  // SDL would make a Vulkan window again, hidden, for a renderer: better one line than a window
  // that never shows.
  if ((SDL_GetWindowFlags(window_) & SDL_WINDOW_VULKAN) != 0) {
    throw std::runtime_error("cannot show the window: the compositor's shared memory failed");
  }
  renderer_ = std::make_unique<WaylandPresent>(window_);
}

SDL_Point WaylandPlatform::ScreenSize() const {
  SDL_Point size{0, 0};
  SDL_GetWindowSize(window_, &size.x, &size.y);
  return size;
}

void WaylandPlatform::Present(SDL_Surface& canvas, const std::vector<SDL_Rect>& rects) {
  if (shm_) {
    shm_->Present(canvas, rects);
  } else if (renderer_) {
    renderer_->Present(canvas, rects);
  }
}

void WaylandPlatform::BeforeDrawing() {
  // The reader reads the connection already; reading here too would make each frame wait for it.
  if (shm_ && !reader_) {
    shm_->ReadArrived();
  }
}

void WaylandPlatform::WaitForEvents(int also) const {
  if (connection_) {
    connection_->WaitForEvents(also, reader_ ? reader_->Descriptor() : -1);
  }
  if (reader_) {
    reader_->Drain();
  }
}

}  // namespace sunmirrors
