// The full-screen SDL window that shows the canvas: borderless, black, absent from the task bar.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "window/sdl/pixel_block.h"
#include "window/sdl/wayland_present.h"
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

  // Shows the window; on Wayland also makes the renderer that presents. Throws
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
  // Whether presents may happen inside SDL's reading of the display's events: on X11 they are
  // plain requests; Wayland's renderer may wait for the compositor there.
  bool PresentsWhileReading() const { return x11_.has_value(); }
  // Whether the display paints the window black by itself wherever nothing was shown (X11).
  bool BackgroundIsBlack() const { return x11_.has_value(); }
  // Asks the display to stop reporting the device's own motion.
  void StopDeviceMotion() {
    if (x11_) {
      x11_->StopDeviceMotion();
    }
  }
  // Whether the program sleeps on the display's connection itself rather than in SDL's wait
  // (X11), and that sleep: until the display sends events, or for this many milliseconds (-1:
  // for ever). SDL's events are then pumped.
  bool WaitsForEventsItself() const { return x11_.has_value(); }
  void WaitForEvents(int milliseconds) const {
    if (x11_) {
      x11_->WaitForEvents(milliseconds);
    }
  }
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
  // when the window cannot be shown at all.
  void Present(SDL_Surface& canvas, const std::vector<SDL_Rect>& rects);
  // Before drawing into the canvas: where the display shows straight from it, waits until the
  // last present has been copied, so that no part of the next frame shows with it.
  void BeforeDrawing() {
    if (framebuffer_) {
      framebuffer_->WaitForCopies();
    }
  }

 private:
  SDL_Window* window_ = nullptr;
  std::optional<X11Screen> x11_;
  std::unique_ptr<X11Framebuffer> framebuffer_;  // X11: the canvas's pixels, shared with the server
  std::unique_ptr<X11Presence> presence_;        // X11: mapped and focused whatever the WM does
  bool own_renderer_;                            // Wayland: presents through the program's renderer
  std::unique_ptr<WaylandPresent> renderer_;     // made once the window is shown
  SDL_Rect area_{0, 0, 0, 0};                    // what the window covers on X11
  std::vector<SDL_Rect> shown_;  // the last present's rectangles, kept for their storage
};

}  // namespace sunmirrors
