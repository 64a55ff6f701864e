// X11: the window over the monitor under the pointer, its canvas in memory shared with the
// server, mapped and focused whatever the window manager does.
#pragma once

#include <memory>
#include <optional>

#include "window/platform/platform.h"
#include "window/platform/surface/window_surface_present.h"
#include "window/platform/x11/x11_framebuffer.h"
#include "window/platform/x11/x11_presence.h"
#include "window/platform/x11/x11_screen.h"

namespace sunmirrors {

class X11Platform final : public Platform {
 public:
  // Throws std::runtime_error when the display has no size.
  X11Platform();
  ~X11Platform() override;
  X11Platform(const X11Platform&) = delete;
  X11Platform& operator=(const X11Platform&) = delete;
  X11Platform(X11Platform&&) = delete;
  X11Platform& operator=(X11Platform&&) = delete;

  SDL_Rect StartArea() const override { return area_; }
  Uint32 WindowFlags() const override { return 0; }
  // Also throws for a display of a depth whose pixels the window cannot be given.
  void Attach(SDL_Window& window) override;
  void Show() override;
  SDL_Point ScreenSize() const override;

  PixelLender CanvasMemory() const override;
  void Present(SDL_Surface& canvas, const std::vector<SDL_Rect>& rects) override;
  // Where the server shows straight from the canvas: waits until the last present was copied.
  void BeforeDrawing() override;

  bool WaitsForEventsItself() const override { return screen_.has_value(); }
  void WaitForEvents(int also) const override;
  bool ReportsDeviceMotion() const override;
  bool IsDeviceMotion(const SDL_SysWMmsg& message) const override;
  void StopDeviceMotion() override;
  // The window's mapping and focus, a window manager that comes or goes, RandR's changes.
  bool TakeNotice(const SDL_SysWMmsg& message) override;
  void ReleaseEventMemory() const override;
  bool BackgroundIsBlack() const override { return screen_.has_value(); }

 private:
  SDL_Rect area_;  // what the window covers
  SDL_Window* window_ = nullptr;
  std::optional<X11Screen> screen_;              // none where the server has no RandR
  std::unique_ptr<X11Framebuffer> framebuffer_;  // the canvas's pixels, shared with the server
  std::unique_ptr<X11Presence> presence_;        // mapped and focused whatever the WM does
  WindowSurfacePresent surface_;                 // where the server shares no memory
};

}  // namespace sunmirrors
