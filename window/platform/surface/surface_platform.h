// Any display SDL drives with no program-side means of its own (Windows among them): the window
// full screen over the monitor under the pointer, shown through SDL's window surface.
#pragma once

#include "window/platform/platform.h"
#include "window/platform/surface/window_surface_present.h"

namespace sunmirrors {

class SurfacePlatform final : public Platform {
 public:
  // Throws std::runtime_error when SDL knows no monitor.
  SurfacePlatform();

  SDL_Rect StartArea() const override { return area_; }
  Uint32 WindowFlags() const override;
  void Attach(SDL_Window& window) override { window_ = &window; }
  void Show() override;
  SDL_Point ScreenSize() const override;
  // Windows under Wine reports no motion when the window appears under the pointer: the first
  // real move would otherwise be taken for where the pointer rests.
  std::optional<SDL_Point> PointerAtRest() const override { return rest_; }
  void Present(SDL_Surface& canvas, const std::vector<SDL_Rect>& rects) override {
    present_.Present(*window_, canvas, rects);
  }

 private:
  SDL_Rect area_;
  SDL_Window* window_ = nullptr;
  std::optional<SDL_Point> rest_;
  WindowSurfacePresent present_;
};

// The bounds of the monitor the pointer is on, else of the first. Throws std::runtime_error when
// SDL knows no monitor.
SDL_Rect MonitorUnderPointer();

}  // namespace sunmirrors
