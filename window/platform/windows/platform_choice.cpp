// On Windows SDL's own driver shows the window, through its window surface.
#include "window/platform/platform.h"
#include "window/platform/surface/surface_platform.h"

namespace sunmirrors {

std::unique_ptr<Platform> PlatformFor(const std::string& /*driver*/) {
  return std::make_unique<SurfacePlatform>();
}

}  // namespace sunmirrors
