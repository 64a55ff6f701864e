// A Wayland compositor nested in an X server of the test's own, its output one window there: what
// the tests of mutter, kwin and sway share (their start, their sockets, their Xwayland).
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "field/surface.h"
#include "tests/xserver/child_process.h"
#include "tests/xserver/temp_dir.h"
#include "tests/xserver/x_client.h"

namespace sunmirrors::testing_x {

// The compositor cannot run on this machine (not installed, or it ended before it took clients,
// as a missing privilege makes it): a test skips with this one line.
class CompositorUnavailable : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Where and how big the compositor's output is, in logical pixels, whether it runs an Xwayland,
// and its scale: its window on the outer server has the logical size times the scale, rounded.
struct Nested {
  std::string outer_display;
  int width = 0;
  int height = 0;
  bool xwayland = false;
  double scale = 1;
};

// The output window's size in device pixels.
int OutputPixels(int logical, double scale);

// What the compositor itself says of a client's window.
struct ManagedWindow {
  WindowGeometry geometry;  // on the compositor's output
  bool full_screen = false;
  std::optional<bool> off_task_bar;  // nullopt: the compositor does not say
};

// Runs a command and returns what it wrote to stdout; throws std::runtime_error, with its
// stderr, when it fails or takes longer than the timeout.
std::string CommandOutput(const std::string& path, const std::vector<std::string>& args,
                          const std::vector<EnvChange>& env, std::chrono::milliseconds timeout);

class NestedCompositor {
 public:
  virtual ~NestedCompositor();
  NestedCompositor(const NestedCompositor&) = delete;
  NestedCompositor& operator=(const NestedCompositor&) = delete;
  NestedCompositor(NestedCompositor&&) = delete;
  NestedCompositor& operator=(NestedCompositor&&) = delete;

  // A Wayland client of this compositor only (no X display), with transparent pointer images.
  std::vector<EnvChange> WaylandClientEnvironment() const;
  // An X client of its Xwayland only (no Wayland socket). Throws when it runs none.
  std::vector<EnvChange> XwaylandClientEnvironment() const;
  // The display its Xwayland takes clients on; empty when it runs none.
  const std::string& XwaylandDisplay() const { return xwayland_display_; }
  // Where the output window lies on the outer server.
  WindowGeometry Output() const { return output_; }
  std::string Log() const { return process_->Stderr(); }

  // Stops the compositor (SIGSTOP) and returns once it has stopped: its Xwayland, a process of
  // its own, goes on serving X clients, while its X window manager reads nothing. Resume lets it
  // go on; so does the end of the compositor.
  void Pause();
  void Resume();

  // Whether the compositor says anything of its windows, and what it says now of this
  // process's window: nullopt while it has none (or says nothing).
  virtual bool ReportsWindows() const = 0;
  virtual std::optional<ManagedWindow> WindowOf(int pid) = 0;

 protected:
  // name: for messages; socket: the Wayland socket's name in the runtime directory, or empty
  // for the first wayland-* socket that appears there.
  NestedCompositor(std::string name, std::string socket);

  const std::string& RuntimeDir() const { return runtime_dir_.Path(); }
  // A private home: configuration, cache and data of the compositor's own, never the user's.
  const std::string& Home() const { return home_.Path(); }
  // Starts it with the runtime directory, the private home, the cursors and DISPLAY (the outer
  // server) set, through run_as (a command that runs it as another user) when given, then waits
  // until its socket is there, its output window is mapped on the outer server and the output's
  // middle shows a colour the desktop shows once up (desktop(colour)), and, with Xwayland, until
  // its Xwayland lets this process's user in and its X window manager runs. Throws
  // CompositorUnavailable when it is not installed or ends before its socket is there,
  // std::runtime_error when a state never comes.
  void Start(const std::string& path, const std::vector<std::string>& args,
             const std::vector<EnvChange>& env, const Nested& how,
             const std::function<bool(Colour)>& desktop,
             const std::vector<std::string>& run_as = {});

 private:
  void WaitForOutput(const Nested& how, const std::function<bool(Colour)>& desktop);
  void WaitForSocket();
  void FindXwayland();
  void LetThisUserIn(const std::vector<std::string>& run_as);
  void WaitForWindowManager();
  pid_t Pid() const { return process_->Pid(); }

  std::string name_;
  std::string socket_;
  TempDir runtime_dir_{"sunmirrors-xdg"};
  TempDir home_{"sunmirrors-home"};
  // Outside the runtime directory: an Xwayland looks for nothing there.
  TempDir cursor_dir_{"sunmirrors-cursors"};
  std::vector<EnvChange> cursors_;
  std::unique_ptr<ChildProcess> process_;
  WindowGeometry output_;
  std::string xwayland_display_;
  std::string xwayland_auth_;  // the cookie file its Xwayland was given, if any
};

}  // namespace sunmirrors::testing_x
