// Windows: the plain SDL window-surface platform's window, with the canvas in a DIB section that
// GDI copies into the window itself.
#pragma once

#include <memory>

#include "window/platform/platform.h"
#include "window/platform/surface/surface_platform.h"
#include "window/platform/windows/dib_canvas.h"

namespace sunmirrors {

class WindowsPlatform final : public Platform {
 public:
  SDL_Rect StartArea() const override { return window_.StartArea(); }
  Uint32 WindowFlags() const override { return window_.WindowFlags(); }
  void Attach(SDL_Window& window) override;
  void Show() override { window_.Show(); }
  SDL_Point ScreenSize() const override { return window_.ScreenSize(); }
  std::optional<SDL_Point> PointerAtRest() const override { return window_.PointerAtRest(); }
  PixelLender CanvasMemory() const override;
  // Straight from the DIB section where the canvas is in it, else through SDL's window surface.
  void Present(SDL_Surface& canvas, const std::vector<SDL_Rect>& rects) override;

 private:
  SurfacePlatform window_;
  // Lent from CanvasMemory(), which is const.
  std::unique_ptr<DibCanvas> dib_ = std::make_unique<DibCanvas>();
  HDC shown_ = nullptr;  // the window's own device context (its class keeps one)
};

}  // namespace sunmirrors
