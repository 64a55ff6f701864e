/*
 * Finds and binds wl_shm in one round trip on the given queue, then learns its formats in a
 * second; both listeners fill one Offer on BindXrgbShm's stack.
 */
#include "window/platform/wayland/wayland_shm_offer.h"

#include <wayland-client.h>

#include <cstring>

namespace sunmirrors {
namespace {

// What the compositor's registry and wl_shm say.
struct Offer {
  wl_shm* shm = nullptr;
  bool xrgb = false;
};

void OnGlobal(void* data, wl_registry* registry, uint32_t name, const char* interface,
              uint32_t /*version*/) {
  auto& offer = *static_cast<Offer*>(data);
  // Only the first wl_shm is bound: a second would overwrite the pointer and leak the proxy.
  if (offer.shm == nullptr && std::strcmp(interface, wl_shm_interface.name) == 0) {
    offer.shm = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
  }
}

void OnGlobalRemove(void* /*data*/, wl_registry* /*registry*/, uint32_t /*name*/) {}

constexpr wl_registry_listener RegistryListener{OnGlobal, OnGlobalRemove};

void OnFormat(void* data, wl_shm* /*shm*/, uint32_t format) {
  if (data != nullptr && format == WL_SHM_FORMAT_XRGB8888) {
    static_cast<Offer*>(data)->xrgb = true;
  }
}

constexpr wl_shm_listener ShmListener{OnFormat};

}  // namespace

wl_shm* BindXrgbShm(wl_display* display, wl_event_queue* queue) {
  // A registry made through the wrapper is on the queue from its creation, and so is the wl_shm
  // bound from it; moved there afterwards, it could have its first events dispatched from the
  // default queue.
  auto* on_queue = static_cast<wl_display*>(wl_proxy_create_wrapper(display));
  wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(on_queue), queue);
  Offer offer;
  wl_registry* registry = wl_display_get_registry(on_queue);
  wl_proxy_wrapper_destroy(on_queue);
  wl_registry_add_listener(registry, &RegistryListener, &offer);
  wl_display_roundtrip_queue(display, queue);
  if (offer.shm != nullptr) {
    wl_shm_add_listener(offer.shm, &ShmListener, &offer);
    wl_display_roundtrip_queue(display, queue);  // the formats come right after the bind
    // The wl_shm outlives this Offer: OnFormat ignores a format that is dispatched later, as it
    // finds null.
    wl_proxy_set_user_data(reinterpret_cast<wl_proxy*>(offer.shm), nullptr);
  }
  wl_registry_destroy(registry);
  if (offer.shm != nullptr && !offer.xrgb) {
    wl_shm_destroy(offer.shm);
    return nullptr;
  }
  return offer.shm;
}

}  // namespace sunmirrors
