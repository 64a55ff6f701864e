// Any display SDL drives with no program-side means of its own (Windows among them): the window
// full screen over the monitor under the pointer, shown through SDL's window surface.
#pragma once

#include <optional>

#include "window/platform/platform.h"
#include "window/platform/pointer_gate.h"
#include "window/platform/surface/window_surface_present.h"

namespace sunmirrors {

class SurfacePlatform final : public Platform {
 public:
  // Throws std::runtime_error when SDL knows no monitor.
  SurfacePlatform();

  SDL_Rect StartArea() const override { return area_; }
  SDL_WindowFlags WindowFlags() const override;
  void Attach(SDL_Window& window) override { window_ = &window; }
  void Show() override;
  SDL_Point ScreenSize() const override;
  // The window's content scale: SDL's coordinates where it has one (Windows) are device pixels,
  // and the monitor's DPI asks for that many to a logical pixel.
  double CoordinateScale() const override;
  SDL_Point PixelSize() const override { return SdlPixelSize(*window_); }
  PixelLender CanvasMemory() const override { return {}; }

  // SDL alone tells of the screen: a new size comes as the window's.
  void Listen(InputSink* /*sink*/) override {}
  // Where the pointer rested as the window was shown tells a move: Windows under Wine reports no
  // motion when the window appears under the pointer, and the first real move would otherwise be
  // taken for where the pointer rests.
  bool Moves(const Input& pointer) override;
  void BeforeDrawing() override {}
  void Present(SDL_Surface& canvas, const std::vector<SDL_Rect>& rects) override {
    present_.Present(*window_, canvas, rects);
  }
  void PresentWhole(SDL_Surface& canvas) override { Present(canvas, {{0, 0, canvas.w, canvas.h}}); }
  bool PresentPending(SDL_Surface& /*canvas*/) override { return false; }
  // In SDL's wait, which a quit from the system (the console's Ctrl+C) ends with an event.
  void Sleep(int /*quit*/) override;
  int QuitStatus() const override { return 0; }

 private:
  SDL_Rect area_;
  SDL_Window* window_ = nullptr;
  PointerGate gate_{false};
  WindowSurfacePresent present_;
};

// The bounds of the monitor the pointer is on, else of the primary one. Throws
// std::runtime_error when SDL knows no monitor.
SDL_Rect MonitorUnderPointer();

}  // namespace sunmirrors
