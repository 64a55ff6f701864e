// SDL's video system on a desktop display: X11 or Wayland, never an invisible offscreen driver.
#pragma once

#include <string>

#include "window/sdl/display_choice.h"

namespace sunmirrors {

// Held open for the program's lifetime.
class SdlVideo {
 public:
  // Opens the first display of the choice that SDL can open. Throws std::runtime_error naming
  // why none could be.
  explicit SdlVideo(const DisplayChoice& choice);
  ~SdlVideo();
  SdlVideo(const SdlVideo&) = delete;
  SdlVideo& operator=(const SdlVideo&) = delete;
  SdlVideo(SdlVideo&&) = delete;
  SdlVideo& operator=(SdlVideo&&) = delete;

  // "x11" or "wayland".
  const std::string& Driver() const { return driver_; }

 private:
  std::string driver_;
};

}  // namespace sunmirrors
