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
  WindowsPlatform() = default;
  ~WindowsPlatform() override;
  WindowsPlatform(const WindowsPlatform&) = delete;
  WindowsPlatform& operator=(const WindowsPlatform&) = delete;
  WindowsPlatform(WindowsPlatform&&) = delete;
  WindowsPlatform& operator=(WindowsPlatform&&) = delete;

  SDL_Rect StartArea() const override { return window_.StartArea(); }
  SDL_WindowFlags WindowFlags() const override { return window_.WindowFlags(); }
  void Attach(SDL_Window& window) override;
  void Show() override { window_.Show(); }
  SDL_Point ScreenSize() const override { return window_.ScreenSize(); }
  // The monitor's DPI scale: SDL's coordinates are device pixels, as Windows' own are for a
  // program aware of each monitor's DPI, and the field is laid out in logical ones.
  double CoordinateScale() const override { return window_.CoordinateScale(); }
  SDL_Point PixelSize() const override { return window_.PixelSize(); }
  PixelLender CanvasMemory() const override;

  void Listen(InputSink* sink) override { window_.Listen(sink); }
  bool Moves(const Input& pointer) override { return window_.Moves(pointer); }
  void BeforeDrawing() override { window_.BeforeDrawing(); }
  // Straight from the DIB section where the canvas is in it, else through SDL's window surface.
  void Present(SDL_Surface& canvas, const std::vector<SDL_Rect>& rects) override;
  void PresentWhole(SDL_Surface& canvas) override { Present(canvas, {{0, 0, canvas.w, canvas.h}}); }
  bool PresentPending(SDL_Surface& canvas) override { return window_.PresentPending(canvas); }
  void Sleep(int quit) override { window_.Sleep(quit); }
  int QuitStatus() const override { return window_.QuitStatus(); }

 private:
  SurfacePlatform window_;
  // Lent from CanvasMemory(), which is const.
  std::unique_ptr<DibCanvas> dib_ = std::make_unique<DibCanvas>();
  HDC shown_ = nullptr;   // the window's own device context (its class keeps one)
  HWND hwnd_ = nullptr;   // SDL's window
  HWND owner_ = nullptr;  // keeps it off the task bar
};

}  // namespace sunmirrors
