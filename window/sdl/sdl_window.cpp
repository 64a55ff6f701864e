#include "window/sdl/sdl_window.h"

#include <SDL_syswm.h>

#include <stdexcept>
#include <string>

#include "window/sdl/wayland_plasma_shell.h"
#include "window/sdl/wayland_window_flags.h"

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

// The canvas's pixels go to the window straight from shared memory or through SDL's window
// surface; a display whose pixels are neither (colour-map indices, 10 bits a colour) is refused
// before the window shows.
void RefuseUnshownDepth(const X11Screen& x11, bool shares_canvas, SDL_Window* window) {
  if (shares_canvas) {
    return;
  }
  const SDL_Surface* surface = SDL_GetWindowSurface(window);
  if (surface != nullptr && SDL_ISPIXELFORMAT_INDEXED(surface->format->format) == SDL_FALSE) {
    return;
  }
  const std::string why = surface == nullptr ? SDL_GetError() : "its pixels are colour-map indices";
  throw std::runtime_error("the display's depth " + std::to_string(x11.Depth()) +
                           " cannot be shown: " + why);
}

}  // namespace

SdlWindow::SdlWindow(const std::string& driver)
    : own_renderer_(driver != "x11"), area_(StartArea(driver)) {
  // On X11 the window is placed over the monitor and asks the window manager for full screen
  // before it is mapped: SDL's own full-screen request would place it over SDL's display, which
  // spans every monitor that shares a CRTC, and then wait up to 100 ms for a window manager's
  // answer. Resizable, so that a window manager may fit it to a monitor of another size.
  const Uint32 full_screen = driver == "x11" ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP;
  // Elsewhere (Wayland) the window's buffer has the output's resolution and the program fills it.
  // Without EGL where the compositor takes shared memory; else an OpenGL window for the renderer.
  const Uint32 own_renderer = own_renderer_ ? SDL_WINDOW_ALLOW_HIGHDPI | WaylandWindowFlags() : 0;
  window_ = SDL_CreateWindow(Caption, area_.x, area_.y, area_.w, area_.h,
                             SDL_WINDOW_HIDDEN | SDL_WINDOW_BORDERLESS | SDL_WINDOW_RESIZABLE |
                                 SDL_WINDOW_SKIP_TASKBAR | full_screen | own_renderer);
  if (window_ == nullptr) {
    throw std::runtime_error(std::string("cannot make the window: ") + SDL_GetError());
  }
  if (driver == "x11") {
    x11_ = X11Screen::Watch(window_);
    if (x11_) {
      x11_->AskFullScreen();
      x11_->PaintBackgroundBlack();
      x11_->TakeCoreMotion();
      framebuffer_ = X11Framebuffer::For(x11_->XDisplay(), x11_->XWindow());
      RefuseUnshownDepth(*x11_, framebuffer_ != nullptr, window_);
      presence_ = std::make_unique<X11Presence>(x11_->XDisplay(), x11_->XWindow());
    }
  } else {
    wayland_ = WaylandConnection::Of(window_);
  }
}

SdlWindow::~SdlWindow() {
  renderer_.reset();  // both belong to the window
  shm_.reset();
  framebuffer_.reset();
  SDL_DestroyWindow(window_);
}

void SdlWindow::Show() {
  if (presence_) {
    // Esc must work as soon as the window shows, before any click and whatever the window
    // manager does; the presence takes the focus once the window is mapped.
    presence_->Show();
    return;
  }
  SDL_ShowWindow(window_);
  SDL_RaiseWindow(window_);
  if (own_renderer_) {
    SkipPlasmaTaskbar(window_);  // SDL's flag reaches no task bar on Wayland
    // The renderer only where the compositor refuses the canvas's pixels in shared memory.
    shm_ = WaylandShmPresent::For(window_);
    if (!shm_) {
      renderer_ = std::make_unique<WaylandPresent>(window_);
    }
  }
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
  return logical.x > 0 && device.x > 0 ? static_cast<double>(device.x) / logical.x : 1.0;
}

SDL_Point SdlWindow::ScreenSize() const {
  return x11_ ? SDL_Point{area_.w, area_.h} : Size();
}

bool SdlWindow::IsScreenChange(const SDL_SysWMmsg& message) const {
  return x11_ && x11_->IsChange(message);
}

bool SdlWindow::TakeNotice(const SDL_SysWMmsg& message) {
  if (presence_ && message.subsystem == SDL_SYSWM_X11) {
    presence_->TakeNotice(message.msg.x11.event);
  }
  if (!IsScreenChange(message)) {
    return false;
  }
  // Read again at every notice, the screen's own change too: a tool that sets the CRTC and then
  // the screen's size sends notices for each, and only the last tells where they end.
  X11Screen::UpdateConfiguration(message);
  area_ = x11_->AreaFor(area_);
  x11_->Cover(area_);
  return true;
}

PixelLender SdlWindow::CanvasMemory() const {
  return framebuffer_ ? framebuffer_->Lender() : PixelLender{};
}

void SdlWindow::Present(SDL_Surface& canvas, const std::vector<SDL_Rect>& rects) {
  if (framebuffer_ && framebuffer_->Shows(canvas.pixels)) {
    framebuffer_->Put(rects);
    return;
  }
  if (shm_) {
    shm_->Present(canvas, rects);
    return;
  }
  if (renderer_) {
    renderer_->Present(canvas, rects);
    return;
  }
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
