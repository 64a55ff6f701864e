// SDL's video system on a desktop display: X11 or Wayland, never an invisible offscreen driver.
#pragma once

#include <string>

namespace sunmirrors {

// Held open for the program's lifetime.
class SdlVideo {
 public:
  // Opens a display: X11 where DISPLAY is set, else (or when that fails) Wayland where
  // WAYLAND_DISPLAY is, unless SDL_VIDEODRIVER names the driver. Throws std::runtime_error
  // naming what is missing.
  SdlVideo();
  ~SdlVideo();
  SdlVideo(const SdlVideo&) = delete;
  SdlVideo& operator=(const SdlVideo&) = delete;
  SdlVideo(SdlVideo&&) = delete;
  SdlVideo& operator=(SdlVideo&&) = delete;

  // "x11" or "wayland" (or what SDL_VIDEODRIVER chose).
  const std::string& Driver() const { return driver_; }

 private:
  std::string driver_;
};

}  // namespace sunmirrors
