#include "window/platform/wayland/wayland_window_flags.h"

#include <SDL_vulkan.h>
#include <wayland-client.h>

#include <filesystem>
#include <system_error>

#include "window/platform/wayland/wayland_shm_offer.h"

namespace sunmirrors {
namespace {

// Asked on a connection of its own: SDL lends its connection only with a window.
bool CompositorTakesShm() {
  wl_display* display = wl_display_connect(nullptr);
  if (display == nullptr) {
    return false;
  }
  wl_event_queue* queue = wl_display_create_queue(display);
  wl_shm* shm = queue != nullptr ? BindXrgbShm(display, queue) : nullptr;
  if (shm != nullptr) {
    wl_shm_destroy(shm);
  }
  if (queue != nullptr) {
    wl_event_queue_destroy(queue);
  }
  wl_display_disconnect(display);
  return shm != nullptr;
}

// Beside the program in the build tree; installed, where CMake puts it for the program's folder.
bool LoadStandIn() {
  std::error_code error;
  const std::filesystem::path folder =
      std::filesystem::read_symlink("/proc/self/exe", error).parent_path();
  if (error) {
    return false;
  }
  for (const char* place : {SUNMIRRORS_STAND_IN_NAME, SUNMIRRORS_STAND_IN_INSTALLED}) {
    if (SDL_Vulkan_LoadLibrary((folder / place).c_str()) == 0) {
      return true;
    }
  }
  SDL_ClearError();
  return false;
}

}  // namespace

Uint32 WaylandWindowFlags() {
  return CompositorTakesShm() && LoadStandIn() ? SDL_WINDOW_VULKAN : 0;
}

}  // namespace sunmirrors
