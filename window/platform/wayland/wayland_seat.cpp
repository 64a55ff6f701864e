/*
 * Asks on a short-lived connection of its own: the registry listener sets a flag on the caller's
 * stack during one round trip, and the connection is closed before the answer is returned.
 */
#include "window/platform/wayland/wayland_seat.h"

#include <wayland-client.h>

#include <cstring>

namespace sunmirrors {
namespace {

void OnGlobal(void* data, wl_registry* /*registry*/, uint32_t /*name*/, const char* interface,
              uint32_t /*version*/) {
  if (std::strcmp(interface, wl_seat_interface.name) == 0) {
    *static_cast<bool*>(data) = true;
  }
}

void OnGlobalRemove(void* /*data*/, wl_registry* /*registry*/, uint32_t /*name*/) {}

constexpr wl_registry_listener RegistryListener{OnGlobal, OnGlobalRemove};

}  // namespace

bool WaylandOffersSeat() {
  wl_display* display = wl_display_connect(nullptr);
  if (display == nullptr) {
    return true;
  }
  bool seat = false;
  wl_registry* registry = wl_display_get_registry(display);
  wl_registry_add_listener(registry, &RegistryListener, &seat);
  const bool answered = wl_display_roundtrip(display) >= 0;
  wl_registry_destroy(registry);
  wl_display_disconnect(display);
  // A failed round trip proves nothing about seats, so it counts as true, like a failed connect.
  return seat || !answered;
}

}  // namespace sunmirrors
