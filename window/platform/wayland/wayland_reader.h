// Reads the compositor's events off the connection on a thread of its own, into libwayland's
// queues, whatever the program is drawing: a compositor drops a client whose socket fills, and
// under load a frame can take longer than the socket holds.
#pragma once

#include <thread>

struct wl_display;
struct wl_event_queue;

namespace sunmirrors {

class WaylandReader {
 public:
  // Throws std::runtime_error when the thread's means cannot be made.
  explicit WaylandReader(wl_display* display);
  ~WaylandReader();
  WaylandReader(const WaylandReader&) = delete;
  WaylandReader& operator=(const WaylandReader&) = delete;
  WaylandReader(WaylandReader&&) = delete;
  WaylandReader& operator=(WaylandReader&&) = delete;

  // Readable once the thread has read events, which then wait in the queues: what the program
  // sleeps on besides the connection itself, which the thread may have emptied.
  int Descriptor() const { return woken_; }
  // Forgets that the thread read events, once they are to be handled.
  void Drain() const;

 private:
  void Run();
  void Release();

  wl_display* display_;
  wl_event_queue* queue_;  // empty: the thread reads for the other queues
  int woken_ = -1;         // an eventfd
  int stop_ = -1;          // an eventfd
  std::thread thread_;
};

}  // namespace sunmirrors
