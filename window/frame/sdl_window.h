// The full-screen SDL window that shows the canvas: borderless, black, absent from the task bar,
// placed and shown by the display's platform.
#pragma once

#include <SDL3/SDL.h>

#include <memory>

#include "window/frame/window_pixels.h"
#include "window/platform/platform.h"

namespace sunmirrors {

class SdlWindow final : public WindowPixels {
 public:
  // Makes the window, hidden, where the platform puts it. Throws std::runtime_error, also what
  // the platform throws for a window it could never show.
  explicit SdlWindow(std::unique_ptr<Platform> platform);
  ~SdlWindow();  // NOLINT(cppcoreguidelines-virtual-class-destructor): never deleted as its face
  SdlWindow(const SdlWindow&) = delete;
  SdlWindow& operator=(const SdlWindow&) = delete;
  SdlWindow(SdlWindow&&) = delete;
  SdlWindow& operator=(SdlWindow&&) = delete;

  void Show() { platform_->Show(); }
  Platform& Display() { return *platform_; }
  const Platform& Display() const { return *platform_; }
  // The size in SDL's window coordinates, the unit pointer positions come in: logical pixels on a
  // scaled Wayland output, device pixels on Windows.
  SDL_Point Size() const;
  // The size of the window's buffer in device pixels: Size() times SDL's pixel density.
  SDL_Point PixelSize() const override;
  // Device pixels to one of the field's logical pixels: the pixel density times the platform's
  // coordinate scale.
  double PixelScale() const override;

 private:
  std::unique_ptr<Platform> platform_;
  SDL_Window* window_ = nullptr;
};

}  // namespace sunmirrors
