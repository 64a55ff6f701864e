// On Linux desktops SDL opens X11 or Wayland, each with a platform of its own.
#include <stdexcept>

#include "window/platform/platform.h"
#include "window/platform/wayland/wayland_platform.h"
#include "window/platform/x11/x11_platform.h"

namespace sunmirrors {

std::unique_ptr<Platform> PlatformFor(const std::string& driver) {
  if (driver == "x11") {
    return std::make_unique<X11Platform>();
  }
  if (driver == "wayland") {
    return std::make_unique<WaylandPlatform>();
  }
  throw std::runtime_error("no platform for SDL's video driver " + driver);
}

}  // namespace sunmirrors
