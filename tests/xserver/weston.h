// A Wayland compositor of the test's own: Debian's weston on a socket of its own, in a private
// runtime directory, either nested in an X server as one output window or headless.
#pragma once

#include <csignal>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "tests/xserver/child_process.h"
#include "tests/xserver/temp_dir.h"
#include "tests/xserver/x_client.h"

namespace sunmirrors::testing_x {

// weston's X11 backend inside this X server: one output window drawn with pixman, of this size in
// logical pixels times the output's scale; the server's pointer and keyboard are weston's seat.
struct NestedIn {
  std::string outer_display;
  int width = 0;
  int height = 0;
  bool xwayland = false;  // also an X server for X clients, drawn in weston
  int scale = 1;          // device pixels to a logical one, as a high-density monitor has
};

// weston's headless backend: an output in memory and no input device at all.
struct Headless {
  int width = 0;
  int height = 0;
};

class Weston {
 public:
  // The colour of the desktop's background, where no window is.
  static constexpr Colour Desktop = Rgb(0x33, 0x66, 0x99);

  // Both wait until weston takes clients (its socket is there) and, nested, until its output
  // window is mapped on the outer server and shows the desktop. Throw std::runtime_error, with
  // weston's log, if not.
  explicit Weston(const NestedIn& how);
  explicit Weston(const Headless& how);
  ~Weston();
  Weston(const Weston&) = delete;
  Weston& operator=(const Weston&) = delete;
  Weston(Weston&&) = delete;
  Weston& operator=(Weston&&) = delete;

  // The environment of a Wayland client of this weston, and of nothing else: no X display. Its
  // pointer images are transparent, as weston's own clients' are: weston draws the pointer
  // into the output, and the test reads the whole output back.
  std::vector<EnvChange> ClientEnvironment() const;
  // Nested: where weston's output window lies on the outer server.
  WindowGeometry Output() const { return output_; }
  // The display weston's Xwayland takes clients on, read from weston's log once it is there.
  std::string XwaylandDisplay(std::chrono::milliseconds timeout) const;
  // The environment of an X client of weston's Xwayland only: no Wayland socket.
  std::vector<EnvChange> XwaylandClientEnvironment(std::chrono::milliseconds timeout) const;
  // What weston has logged so far.
  std::string Log() const { return process_->Stderr(); }
  bool Running() { return process_->Running(); }

  // Kills the compositor outright, as when a desktop session crashes under its clients.
  void Kill() { process_->Signal(SIGKILL); }

 private:
  void Start(std::vector<std::string> args, const std::vector<EnvChange>& env);
  void WaitForSocket();

  TempDir runtime_dir_{"sunmirrors-xdg"};
  // Outside the runtime directory: weston's Xwayland looks for nothing there.
  TempDir cursor_dir_{"sunmirrors-cursors"};
  std::vector<EnvChange> cursors_;
  std::string socket_;
  std::unique_ptr<ChildProcess> process_;
  WindowGeometry output_;
};

}  // namespace sunmirrors::testing_x
