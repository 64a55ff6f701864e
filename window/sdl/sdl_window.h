// The full-screen SDL window that shows the canvas: borderless, black, absent from the task bar.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "window/sdl/pixel_block.h"
#include "window/sdl/wayland_connection.h"
#include "window/sdl/wayland_present.h"
#include "window/sdl/wayland_shm_present.h"
#include "window/sdl/x11_framebuffer.h"
#include "window/sdl/x11_presence.h"
#include "window/sdl/x11_screen.h"

namespace sunmirrors {

class SdlWindow {
 public:
  // Makes the window, hidden, over one whole monitor: on X11 the one under the pointer; on Wayland
  // with a buffer of the output's full resolution. Throws std::runtime_error, also for an X11
  // display of a depth whose pixels the window cannot be given.
  explicit SdlWindow(const std::string& driver);
  ~SdlWindow();
  SdlWindow(const SdlWindow&) = delete;
  SdlWindow& operator=(const SdlWindow&) = delete;
  SdlWindow(SdlWindow&&) = delete;
  SdlWindow& operator=(SdlWindow&&) = delete;

  // Shows the window; on Wayland also makes what presents: shared memory, else a renderer. Throws
  // std::runtime_error when the window could never be shown. On X11 it asks for the window to be
  // mapped and returns: notices then tell of it, and it takes the focus once mapped.
  void Show();
  std::uint32_t Id() const { return SDL_GetWindowID(window_); }
  // The size in the desktop's pixels, the unit pointer positions come in: logical pixels on a
  // scaled Wayland output.
  SDL_Point Size() const;
  // The size of the window's buffer in device pixels: Size() times the output's scale on
  // Wayland, Size() itself on X11, which has no per-window scale.
  SDL_Point PixelSize() const;
  // Device pixels to one of the desktop's.
  double PixelScale() const;
  // The size in pixels of the screen area the window covers: its monitor on X11; on Wayland,
  // where the compositor sizes a full-screen window to its output, the window itself.
  SDL_Point ScreenSize() const;

  // Whether a notice from the display tells of a change of the screen.
  bool IsScreenChange(const SDL_SysWMmsg& message) const;
  // Whether the display reports the pointing device's own motion, and whether this notice is one.
  bool ReportsDeviceMotion() const { return x11_ && x11_->ReportsDeviceMotion(); }
  bool IsDeviceMotion(const SDL_SysWMmsg& message) const {
    return x11_ && x11_->IsDeviceMotion(message);
  }
  // Whether the display paints the window black by itself wherever nothing was shown (X11).
  bool BackgroundIsBlack() const { return x11_.has_value(); }
  // Asks the display to stop reporting the device's own motion.
  void StopDeviceMotion() {
    if (x11_) {
      x11_->StopDeviceMotion();
    }
  }
  // Whether the program sleeps on the display's connection itself rather than in SDL's wait,
  // and that sleep: until the display sends events or the other descriptor is readable. SDL's
  // events are then pumped.
  bool WaitsForEventsItself() const { return x11_.has_value() || wayland_.has_value(); }
  void WaitForEvents(int also) const {
    if (x11_) {
      x11_->WaitForEvents(also);
    } else if (wayland_) {
      wayland_->WaitForEvents(also);
    }
  }
  // Whether the display's connection is gone: SDL tells of that as a quit on Wayland.
  bool DisplayLost() const { return wayland_ && wayland_->Lost(); }
  // Frees what the display's connection kept from a backlog of events, once they are handled.
  void ReleaseEventMemory() const {
    if (x11_) {
      x11_->ReleaseEventMemory();
    }
  }
  // Takes a notice from the display: the window's mapping and focus, a window manager that comes
  // or goes; true when it was a change of the screen, which the window then covers again.
  bool TakeNotice(const SDL_SysWMmsg& message);

  // Memory for the canvas that the display shows straight from (X11 with MIT-SHM); none where
  // the window copies the canvas instead. What it lends must not outlive the window.
  PixelLender CanvasMemory() const;

  // Puts these rectangles of the canvas on screen at the same places. Throws std::runtime_error
  // when the window cannot be shown at all. Through Wayland's shared memory, a present before the
  // compositor asks for the next frame is kept until PresentPending commits it.
  void Present(SDL_Surface& canvas, const std::vector<SDL_Rect>& rects);
  // Commits what presents kept, once the compositor asks for a frame; true while something still
  // waits for that. The canvas is the one last presented. Nothing ever waits elsewhere.
  bool PresentPending(SDL_Surface& canvas) { return shm_ && shm_->PresentPending(canvas); }
  // Before drawing into the canvas: where the display shows straight from it, waits until the
  // last present has been copied, so that no part of the next frame shows with it. On Wayland,
  // reads what the compositor sent meanwhile, so that a flood never backs up there.
  void BeforeDrawing() {
    if (framebuffer_) {
      framebuffer_->WaitForCopies();
    }
    if (shm_) {
      shm_->ReadArrived();
    }
  }

 private:
  SDL_Window* window_ = nullptr;
  std::optional<X11Screen> x11_;
  std::optional<WaylandConnection> wayland_;
  std::unique_ptr<X11Framebuffer> framebuffer_;  // X11: the canvas's pixels, shared with the server
  std::unique_ptr<X11Presence> presence_;        // X11: mapped and focused whatever the WM does
  bool own_renderer_;                         // Wayland: presents through the program's own means
  std::unique_ptr<WaylandShmPresent> shm_;    // made once the window is shown
  std::unique_ptr<WaylandPresent> renderer_;  // only where the compositor refuses shm_
  SDL_Rect area_{0, 0, 0, 0};                 // what the window covers on X11
  std::vector<SDL_Rect> shown_;  // the last present's rectangles, kept for their storage
};

}  // namespace sunmirrors
