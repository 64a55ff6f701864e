// SDL's video system on the desktop's display, never an invisible offscreen driver.
#pragma once

#include <string>

#include "window/platform/display_choice.h"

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

  // SDL's name for the driver that opened the display ("x11", "wayland", "windows").
  const std::string& Driver() const { return driver_; }

 private:
  std::string driver_;
};

}  // namespace sunmirrors
