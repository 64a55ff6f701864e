// On Windows SDL's own driver shows the window; GDI copies the canvas into it.
#include "window/platform/platform.h"
#include "window/platform/windows/windows_platform.h"

namespace sunmirrors {

std::unique_ptr<Platform> PlatformFor(const std::string& /*driver*/) {
  return std::make_unique<WindowsPlatform>();
}

}  // namespace sunmirrors
