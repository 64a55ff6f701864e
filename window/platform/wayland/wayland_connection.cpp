#include "window/platform/wayland/wayland_connection.h"

#include <SDL_syswm.h>
#include <poll.h>
#include <wayland-client.h>

#include <array>

namespace sunmirrors {

std::optional<WaylandConnection> WaylandConnection::Of(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) == SDL_FALSE || info.subsystem != SDL_SYSWM_WAYLAND ||
      info.info.wl.display == nullptr) {
    return std::nullopt;
  }
  return WaylandConnection(info.info.wl.display);
}

void WaylandConnection::WaitForEvents(int also, int woken) const {
  // Refused while events read by someone else (the reader, the GL driver's own round trips)
  // wait in the queue: SDL is then to handle them now.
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
