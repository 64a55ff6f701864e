/*
 * Looks for the compositor's Plasma shell through a private registry and, where there is one, sets
 * the skip flags on the window's surface. The listener runs inside the first roundtrip and hands
 * its find back through a Shell on the caller's stack. The proxies made here are destroyed before
 * their queue.
 */
#include "window/platform/wayland/wayland_plasma_shell.h"

#include <wayland-client.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

#include <plasma-shell-client-protocol.h>

namespace sunmirrors {
namespace {

struct Shell {
  org_kde_plasma_shell* shell = nullptr;
  std::uint32_t version = 0;
};

void OnGlobal(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
              std::uint32_t version) {
  auto* found = static_cast<Shell*>(data);
  // Only the first match is bound; a second would overwrite the pointer and leak the first proxy.
  if (found->shell != nullptr || std::strcmp(interface, org_kde_plasma_shell_interface.name) != 0) {
    return;
  }
  // No newer than the requests this program was built with.
  found->version =
      std::min(version, static_cast<std::uint32_t>(org_kde_plasma_shell_interface.version));
  found->shell = static_cast<org_kde_plasma_shell*>(
      wl_registry_bind(registry, name, &org_kde_plasma_shell_interface, found->version));
}

void OnGlobalRemove(void* /*data*/, wl_registry* /*registry*/, std::uint32_t /*name*/) {}

constexpr wl_registry_listener RegistryListener{OnGlobal, OnGlobalRemove};

}  // namespace

void SkipPlasmaTaskbar(SDL_Window* window) {
  const SDL_PropertiesID properties = SDL_GetWindowProperties(window);
  auto* display = static_cast<wl_display*>(
      SDL_GetPointerProperty(properties, SDL_PROP_WINDOW_WAYLAND_DISPLAY_POINTER, nullptr));
  auto* window_surface = static_cast<wl_surface*>(
      SDL_GetPointerProperty(properties, SDL_PROP_WINDOW_WAYLAND_SURFACE_POINTER, nullptr));
  if (display == nullptr || window_surface == nullptr) {
    return;
  }
  wl_event_queue* queue = wl_display_create_queue(display);
  // A registry of its own, answered on this queue only.
  auto* wrapper = static_cast<wl_display*>(wl_proxy_create_wrapper(display));
  // Set before the registry is requested, since a new proxy inherits its parent's queue; the
  // wrapper leaves SDL's own display proxy on its queue.
  wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(wrapper), queue);
  wl_registry* registry = wl_display_get_registry(wrapper);
  wl_proxy_wrapper_destroy(wrapper);
  Shell found;
  wl_registry_add_listener(registry, &RegistryListener, &found);
  // The globals are announced during this wait, so a shell still null afterwards means none was
  // found.
  wl_display_roundtrip_queue(display, queue);
  if (found.shell != nullptr) {
    org_kde_plasma_surface* surface = org_kde_plasma_shell_get_surface(found.shell, window_surface);
    org_kde_plasma_surface_set_skip_taskbar(surface, 1);
    // Sending a request newer than the bound version is a protocol error, which would end SDL's
    // connection too.
    if (found.version >= ORG_KDE_PLASMA_SURFACE_SET_SKIP_SWITCHER_SINCE_VERSION) {
      org_kde_plasma_surface_set_skip_switcher(surface, 1);
    }
    wl_display_roundtrip_queue(display, queue);
    org_kde_plasma_surface_destroy(surface);
    org_kde_plasma_shell_destroy(found.shell);
  }
  wl_registry_destroy(registry);
  wl_display_flush(display);
  // Last, because the proxies above are attached to it.
  wl_event_queue_destroy(queue);
}

}  // namespace sunmirrors
