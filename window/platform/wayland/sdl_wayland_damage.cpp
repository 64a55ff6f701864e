#include "window/platform/wayland/sdl_wayland_damage.h"

#include <wayland-client.h>

#include <cstring>

namespace sunmirrors {
namespace {

// The first members of SDL_WindowData in SDL 2.26's SDL_waylandwindow.h, all pointers.
struct SdlWindowDataHead {
  SDL_Window* sdlwindow;
  void* wayland_data;
  wl_surface* surface;
  wl_callback* gles_swap_frame_callback;
  wl_event_queue* gles_swap_frame_event_queue;
  wl_surface* gles_swap_frame_surface_wrapper;
  wl_callback* surface_damage_frame_callback;
};

}  // namespace

bool StopSdlWholeWindowDamage(SDL_Window* window, wl_surface* surface) {
  SDL_version version{};
  SDL_GetVersion(&version);
  if (version.major != 2 || version.minor != 26) {
    return false;
  }
  void* data = wl_proxy_get_user_data(reinterpret_cast<wl_proxy*>(surface));
  if (data == nullptr) {
    return false;
  }
  auto& head = *static_cast<SdlWindowDataHead*>(data);
  if (head.sdlwindow != window || head.surface != surface) {
    return false;
  }
  wl_callback* callback = head.surface_damage_frame_callback;
  if (callback == nullptr) {
    return true;
  }
  auto* proxy = reinterpret_cast<wl_proxy*>(callback);
  if (std::strcmp(wl_proxy_get_class(proxy), wl_callback_interface.name) != 0 ||
      wl_proxy_get_user_data(proxy) != data) {
    return false;
  }
  // SDL destroys the callback with the window only when it is still there.
  wl_callback_destroy(callback);
  head.surface_damage_frame_callback = nullptr;
  return true;
}

}  // namespace sunmirrors
