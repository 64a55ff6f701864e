// SDL's own connection to a Wayland compositor, slept on by the program and checked for its loss.
#pragma once

#include <SDL3/SDL.h>

struct wl_display;

namespace sunmirrors {

class WaylandConnection {
 public:
  // Throws std::runtime_error when SDL's window is not a Wayland one.
  static WaylandConnection Of(SDL_Window& window);

  // Sends what is waiting to go out, then sleeps until the compositor has sent events or the
  // other descriptor is readable; at once when events already wait to be handled. Where a
  // reader reads the connection (woken is not -1), until that says it has read events.
  void WaitForEvents(int also, int woken) const;
  wl_display* Display() const { return display_; }
  // Whether the compositor has ended the connection, or it failed.
  bool Lost() const;

 private:
  explicit WaylandConnection(wl_display* display) : display_(display) {}
  wl_display* display_;
};

}  // namespace sunmirrors
