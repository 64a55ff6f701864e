#include "window/platform/x11/x11_platform.h"

#include <SDL_syswm.h>

#include <optional>
#include <stdexcept>
#include <string>

#include "window/platform/surface/surface_platform.h"
#include "window/platform/x11/x11_loss.h"

namespace sunmirrors {
namespace {

// The canvas's pixels go to the window straight from shared memory or through SDL's window
// surface; a display whose pixels are neither (colour-map indices, 10 bits a colour) is refused
// before the window shows.
void RefuseUnshownDepth(const X11Screen& screen, bool shares_canvas, SDL_Window& window) {
  if (shares_canvas) {
    return;
  }
  const SDL_Surface* surface = SDL_GetWindowSurface(&window);
  if (surface != nullptr && SDL_ISPIXELFORMAT_INDEXED(surface->format->format) == SDL_FALSE) {
    return;
  }
  const std::string why = surface == nullptr ? SDL_GetError() : "its pixels are colour-map indices";
  throw std::runtime_error("the display's depth " + std::to_string(screen.Depth()) +
                           " cannot be shown: " + why);
}

SDL_Rect MonitorToCover() {
  const std::optional<SDL_Rect> monitor = X11StartArea();
  return monitor ? *monitor : MonitorUnderPointer();
}

}  // namespace

// The window is placed over the monitor and asks the window manager for full screen before it is
// mapped: SDL's own full-screen request would place it over SDL's display, which spans every
// monitor that shares a CRTC, and then wait up to 100 ms for a window manager's answer.
X11Platform::X11Platform() : area_(MonitorToCover()) {
  EndWhenServerIsLost();
  // The canvas goes to the window as a pixel copy: no GPU context and no driver threads for it.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
}

X11Platform::~X11Platform() {
  framebuffer_.reset();  // before the window it shows in
}

void X11Platform::Attach(SDL_Window& window) {
  window_ = &window;
  screen_ = X11Screen::Watch(&window);
  if (!screen_) {
    return;
  }
  screen_->AskFullScreen();
  screen_->PaintBackgroundBlack();
  screen_->TakeCoreMotion();
  framebuffer_ = X11Framebuffer::For(screen_->XDisplay(), screen_->XWindow());
  RefuseUnshownDepth(*screen_, framebuffer_ != nullptr, window);
  presence_ = std::make_unique<X11Presence>(screen_->XDisplay(), screen_->XWindow());
}

void X11Platform::Show() {
  if (presence_) {
    // Esc must work as soon as the window shows, before any click and whatever the window
    // manager does; the presence takes the focus once the window is mapped.
    presence_->Show();
    return;
  }
  SDL_ShowWindow(window_);
  SDL_RaiseWindow(window_);
}

SDL_Point X11Platform::ScreenSize() const {
  if (screen_) {
    return {area_.w, area_.h};
  }
  SDL_Point size{0, 0};
  SDL_GetWindowSize(window_, &size.x, &size.y);
  return size;
}

PixelLender X11Platform::CanvasMemory() const {
  return framebuffer_ ? framebuffer_->Lender() : PixelLender{};
}

void X11Platform::Present(SDL_Surface& canvas, const std::vector<SDL_Rect>& rects) {
  if (framebuffer_ && framebuffer_->Shows(canvas.pixels)) {
    framebuffer_->Put(rects);
    return;
  }
  surface_.Present(*window_, canvas, rects);
}

void X11Platform::BeforeDrawing() {
  if (framebuffer_) {
    framebuffer_->WaitForCopies();
  }
}

void X11Platform::WaitForEvents(int also) const {
  if (screen_) {
    screen_->WaitForEvents(also);
  }
}

bool X11Platform::ReportsDeviceMotion() const {
  return screen_ && screen_->ReportsDeviceMotion();
}

bool X11Platform::IsDeviceMotion(const SDL_SysWMmsg& message) const {
  return screen_ && screen_->IsDeviceMotion(message);
}

void X11Platform::StopDeviceMotion() {
  if (screen_) {
    screen_->StopDeviceMotion();
  }
}

bool X11Platform::TakeNotice(const SDL_SysWMmsg& message) {
  if (presence_ && message.subsystem == SDL_SYSWM_X11) {
    presence_->TakeNotice(message.msg.x11.event);
  }
  if (!screen_ || !screen_->IsChange(message)) {
    return false;
  }
  // Read again at every notice, the screen's own change too: a tool that sets the CRTC and then
  // the screen's size sends notices for each, and only the last tells where they end.
  X11Screen::UpdateConfiguration(message);
  area_ = screen_->AreaFor(area_);
  screen_->Cover(area_);
  return true;
}

void X11Platform::ReleaseEventMemory() const {
  if (screen_) {
    screen_->ReleaseEventMemory();
  }
}

}  // namespace sunmirrors
