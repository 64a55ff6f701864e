#include "window/platform/x11/x11_platform.h"

#include <X11/Xlib.h>
#include <malloc.h>

#include <optional>
#include <stdexcept>
#include <string>

#include "window/platform/surface/surface_platform.h"
#include "window/platform/x11/x11_loss.h"

namespace sunmirrors {
namespace {

// The canvas's pixels go to the window straight from shared memory, converted into shared memory
// of ten bits a colour, or through SDL's window surface: xRGB 2:10:10:10, which the window
// converts itself, or at most eight bits a colour, which SDL's copy keeps the top bits of (at 16
// bits a pixel, the nearest the screen has). A display whose pixels are none of these
// (colour-map indices, or ten bits a colour in another order) is refused before the window shows.
void RefuseUnshownDepth(const X11Screen& screen, bool takes_canvas, SDL_Window& window) {
  if (takes_canvas) {
    return;
  }
  const SDL_Surface* surface = SDL_GetWindowSurface(&window);
  const SDL_PixelFormatDetails* format =
      surface != nullptr ? SDL_GetPixelFormatDetails(surface->format) : nullptr;
  if (format != nullptr && !SDL_ISPIXELFORMAT_INDEXED(surface->format) &&
      ((format->Rbits <= 8 && format->Gbits <= 8 && format->Bbits <= 8) ||
       surface->format == SDL_PIXELFORMAT_XRGB2101010)) {
    return;
  }
  const std::string why = format == nullptr ? SDL_GetError()
                          : SDL_ISPIXELFORMAT_INDEXED(surface->format)
                              ? "its pixels are colour-map indices"
                              : "its pixels have more than eight bits a colour, not in xRGB order";
  throw std::runtime_error("the display's depth " + std::to_string(screen.Depth()) +
                           " cannot be shown: " + why);
}

// Events between two sleeps past which what they took is given back to the system.
constexpr std::uint64_t FloodWorthGivingBack = 4096;

SDL_Rect MonitorToCover() {
  const std::optional<SDL_Rect> monitor = X11StartArea();
  return monitor ? *monitor : MonitorUnderPointer();
}

}  // namespace

// The window is placed over the monitor and asks the window manager for full screen before it is
// mapped: SDL's own full-screen request would place it over SDL's display, which spans every
// monitor that shares a CRTC, and then wait for a window manager's answer.
X11Platform::X11Platform() : area_(MonitorToCover()) {
  EndWhenServerIsLost();
  IgnoreRefusedFocus();
  // The canvas goes to the window as a pixel copy: no GPU context and no driver threads for it.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
}

X11Platform::~X11Platform() {
  SDL_SetX11EventHook(nullptr, nullptr);
  framebuffer_.reset();  // before the window it shows in
}

void X11Platform::Attach(SDL_Window& window) {
  window_ = &window;
  screen_ = X11Screen::Of(window);
  screen_->AskFullScreen();
  screen_->PaintBackgroundBlack();
  screen_->WithdrawFrameSync();
  framebuffer_ = X11Framebuffer::For(screen_->XDisplay(), screen_->XWindow());
  RefuseUnshownDepth(*screen_, framebuffer_ != nullptr, window);
  presence_ = std::make_unique<X11Presence>(screen_->XDisplay(), screen_->XWindow());
  gate_.emplace(screen_->ReportsDeviceMotion());
  state_atom_ = XInternAtom(screen_->XDisplay(), "_NET_WM_STATE", False);
  SDL_SetX11EventHook(Notice, this);
}

void X11Platform::Show() {
  // Esc must work as soon as the window shows, before any click and whatever the window manager
  // does; the presence takes the focus once the window is mapped.
  presence_->Show();
}

PixelLender X11Platform::CanvasMemory() const {
  return framebuffer_ ? framebuffer_->Lender() : PixelLender{};
}

bool X11Platform::Notice(void* self, XEvent* event) {
  auto& platform = *static_cast<X11Platform*>(self);
  platform.TakeNotice(*event);
  // The window's state is the program's to ask for: SDL, never asked for full screen, would take
  // it back from the window manager once the window is mapped. SDL handles every other event.
  if (event->type != PropertyNotify || event->xproperty.window != platform.screen_->XWindow() ||
      event->xproperty.atom != platform.state_atom_) {
    return true;
  }
  if (platform.states_for_sdl_ == 0) {
    return false;
  }
  --platform.states_for_sdl_;
  return true;
}

void X11Platform::TakeNotice(const XEvent& event) {
  ++events_;
  presence_->TakeNotice(event);
  if (screen_->IsDeviceMotion(event)) {
    gate_->DeviceMoved();
    return;
  }
  if (holds_back_sizes_ && event.type == ConfigureNotify &&
      event.xconfigure.window == screen_->XWindow()) {
    // SDL 3.4 holds back a new size of a window whose full screen it did not ask for until it is
    // shown the window's state, and keeps the pointer inside the old size meanwhile: it is shown
    // the state once more, so that it takes the size (and learns of the full screen).
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(window_, &width, &height);
    if (event.xconfigure.width != width || event.xconfigure.height != height) {
      RetellStateToSdl();
    }
    return;
  }
  if (!screen_->IsChange(event)) {
    return;
  }
  // Read again at every notice, the screen's own change too: a tool that sets the CRTC and then
  // the screen's size sends notices for each, and only the last tells where they end.
  X11Screen::UpdateConfiguration(event);
  // The window covers its monitor again at once; the field's screen follows in turn. Where SDL
  // holds sizes back, it is told of the state first, so that it takes the new size at once,
  // before any pointer move that comes after it.
  if (holds_back_sizes_) {
    RetellStateToSdl();
  }
  area_ = screen_->AreaFor(area_);
  screen_->Cover(area_);
  if (sink_ != nullptr) {
    sink_->Add({Input::Kind::ScreenChange});
  }
}

void X11Platform::RetellStateToSdl() {
  ++states_for_sdl_;
  screen_->RetellState();
}

bool X11Platform::Moves(const Input& pointer) {
  if (pointer.kind == Input::Kind::Press) {
    gate_->Pressed(pointer.x, pointer.y);
    return true;
  }
  return gate_->Moved(pointer.x, pointer.y);
}

void X11Platform::BeforeDrawing() {
  drawn_ = true;
  // A canvas the server converts from is the program's alone: the present waits instead.
  if (framebuffer_ && !framebuffer_->Converts()) {
    framebuffer_->WaitForCopies();
  }
  if (gate_->Live() && !device_motion_dropped_) {
    // Only the gate needed the device's own motion: without it the server sends half as many
    // events under a flood.
    screen_->StopDeviceMotion();
    device_motion_dropped_ = true;
  }
}

void X11Platform::Sleep(int quit) {
  if (events_ >= FloodWorthGivingBack) {
    // Xlib and SDL take and free memory for every event: freed, it stays with the program
    // until given back.
    malloc_trim(0);
  }
  events_ = 0;
  screen_->WaitForEvents(quit);
}

void X11Platform::Present(SDL_Surface& canvas, const std::vector<SDL_Rect>& rects) {
  if (framebuffer_ && framebuffer_->Shows(canvas.pixels)) {
    framebuffer_->Put(rects);
    return;
  }
  if (framebuffer_ && framebuffer_->Converts() && framebuffer_->PutConverted(canvas, rects)) {
    return;
  }
  surface_.Present(*window_, canvas, rects);
}

void X11Platform::PresentWhole(SDL_Surface& canvas) {
  if (drawn_) {
    Present(canvas, {{0, 0, canvas.w, canvas.h}});
  }
}

}  // namespace sunmirrors
