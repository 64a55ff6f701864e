// What differs between display systems, behind one face: the window and the frame cycle talk to
// it, and one implementation is chosen once, for the display that was opened.
#pragma once

#include <SDL.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "window/canvas/pixel_block.h"

// SDL_syswm.h brings the display system's own headers, and their names, along.
struct SDL_SysWMmsg;

namespace sunmirrors {

class Platform {
 public:
  Platform() = default;
  virtual ~Platform() = default;
  Platform(const Platform&) = delete;
  Platform& operator=(const Platform&) = delete;
  Platform(Platform&&) = delete;
  Platform& operator=(Platform&&) = delete;

  // Where the window goes, in the desktop's pixels, and the window flags that put it there
  // besides hidden, borderless, resizable and off the task bar.
  virtual SDL_Rect StartArea() const = 0;
  virtual Uint32 WindowFlags() const = 0;
  // Takes the window SDL made, before it is shown; it outlives the platform. Throws
  // std::runtime_error when the window's pixels could never be shown here.
  virtual void Attach(SDL_Window& window) = 0;
  // Shows the window. Throws std::runtime_error when it could never be shown.
  virtual void Show() = 0;
  // The size in pixels of the screen area the window covers.
  virtual SDL_Point ScreenSize() const = 0;

  // Memory for the canvas that the display shows straight from; none where the canvas is copied.
  // What it lends must not outlive the platform.
  virtual PixelLender CanvasMemory() const { return {}; }
  // Puts these rectangles of the canvas on screen at the same places. Throws std::runtime_error
  // when the window cannot be shown at all.
  virtual void Present(SDL_Surface& canvas, const std::vector<SDL_Rect>& rects) = 0;
  // Where the display asks for frames, shows what presents kept once it does; true while
  // something still waits for that. The canvas is the one last presented.
  virtual bool PresentPending(SDL_Surface& /*canvas*/) { return false; }
  // Before drawing into the canvas: what must be done first so that no part of the next frame
  // shows with the last one, and so that the display's own events never back up.
  virtual void BeforeDrawing() {}

  // Whether the program sleeps on the display's connection itself rather than in SDL's wait, and
  // that sleep: until the display sends events or the other descriptor is readable.
  virtual bool WaitsForEventsItself() const { return false; }
  virtual void WaitForEvents(int /*also*/) const {}
  // Whether the display reports the pointing device's own motion, whether this notice is such
  // motion, and the request to stop reporting it.
  virtual bool ReportsDeviceMotion() const { return false; }
  virtual bool IsDeviceMotion(const SDL_SysWMmsg& /*message*/) const { return false; }
  virtual void StopDeviceMotion() {}
  // Where the pointer rested in the window as it was shown, on a display that tells of no motion
  // when a window appears under a resting pointer; nothing where the display does tell.
  virtual std::optional<SDL_Point> PointerAtRest() const { return std::nullopt; }
  // Takes any other notice from the display; true when it was a change of the screen, which the
  // window then covers again.
  virtual bool TakeNotice(const SDL_SysWMmsg& /*message*/) { return false; }

  // Frees what the display's connection kept from a backlog of events, once they are handled.
  virtual void ReleaseEventMemory() const {}
  // Whether the display paints the window black by itself wherever nothing was shown.
  virtual bool BackgroundIsBlack() const { return false; }
  // Whether a quit from SDL means that the display's connection is gone.
  virtual bool DisplayLost() const { return false; }
};

// The implementation for the video driver SDL opened.
std::unique_ptr<Platform> PlatformFor(const std::string& driver);

}  // namespace sunmirrors
