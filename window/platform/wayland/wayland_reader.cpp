#include "window/platform/wayland/wayland_reader.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>
#include <wayland-client.h>

#include <array>
#include <cstdint>
#include <stdexcept>

namespace sunmirrors {

WaylandReader::WaylandReader(wl_display* display)
    : display_(display), queue_(wl_display_create_queue(display)) {
  woken_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  stop_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (queue_ == nullptr || woken_ < 0 || stop_ < 0) {
    Release();
    throw std::runtime_error("cannot start reading the compositor's events");
  }
  thread_ = std::thread([this] { Run(); });
}

WaylandReader::~WaylandReader() {
  if (thread_.joinable()) {
    const std::uint64_t one = 1;
    static_cast<void>(write(stop_, &one, sizeof one));
    thread_.join();
  }
  Release();
}

void WaylandReader::Release() {
  for (const int descriptor : {woken_, stop_}) {
    if (descriptor >= 0) {
      close(descriptor);
    }
  }
  if (queue_ != nullptr) {
    wl_event_queue_destroy(queue_);
  }
}

void WaylandReader::Drain() const {
  std::uint64_t count = 0;
  static_cast<void>(read(woken_, &count, sizeof count));
}

// libwayland lets several threads read one connection: each prepares, and whichever reads last
// reads for all, into the queues the events belong to. The thread's own queue stays empty, so its
// preparing never waits for events to be dispatched.
void WaylandReader::Run() {
  const std::uint64_t one = 1;
  for (;;) {
    if (wl_display_prepare_read_queue(display_, queue_) != 0) {
      // Its own queue is never filled: only a broken connection gets here.
      static_cast<void>(write(woken_, &one, sizeof one));
      return;
    }
    std::array<pollfd, 2> wanted{{{wl_display_get_fd(display_), POLLIN, 0}, {stop_, POLLIN, 0}}};
    if (poll(wanted.data(), wanted.size(), -1) < 0 || (wanted[1].revents & POLLIN) != 0) {
      wl_display_cancel_read(display_);
      return;
    }
    // Also where the compositor hung up: the read then tells libwayland the connection is gone,
    // and the program, woken, hears it from SDL.
    const bool read = wl_display_read_events(display_) == 0;
    static_cast<void>(write(woken_, &one, sizeof one));
    if (!read) {
      return;
    }
  }
}

}  // namespace sunmirrors
