#include "window/platform/wayland/wayland_connection.h"

#include <poll.h>
#include <wayland-client.h>

#include <array>
#include <stdexcept>

namespace sunmirrors {

WaylandConnection WaylandConnection::Of(SDL_Window& window) {
  auto* display = static_cast<wl_display*>(SDL_GetPointerProperty(
      SDL_GetWindowProperties(&window), SDL_PROP_WINDOW_WAYLAND_DISPLAY_POINTER, nullptr));
  if (display == nullptr) {
    throw std::runtime_error("cannot show the window: SDL's window is not a Wayland one");
  }
  return WaylandConnection(display);
}

void WaylandConnection::WaitForEvents(int also, int woken) const {
  // Refused while events read by someone else (the reader) wait in the queue: SDL is then to
  // handle them now.
  if (wl_display_prepare_read(display_) != 0) {
    return;
  }
  wl_display_flush(display_);
  if (woken >= 0) {
    // The reader reads everything and says so: a read prepared here would make each of its
    // reads wait until this thread was scheduled again.
    wl_display_cancel_read(display_);
    std::array<pollfd, 2> wanted{{{also, POLLIN, 0}, {woken, POLLIN, 0}}};
    poll(wanted.data(), wanted.size(), -1);
    return;
  }
  std::array<pollfd, 2> wanted{{{wl_display_get_fd(display_), POLLIN, 0}, {also, POLLIN, 0}}};
  poll(wanted.data(), wanted.size(), -1);
  // SDL reads what came when it next pumps.
  wl_display_cancel_read(display_);
}

bool WaylandConnection::Lost() const {
  return wl_display_get_error(display_) != 0;
}

}  // namespace sunmirrors
