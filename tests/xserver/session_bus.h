// Session buses in tests: none for the program on an X display of the test's own, and a bus of
// its own for a compositor that needs one.
#pragma once

#include <memory>
#include <string>

#include "tests/xserver/child_process.h"

namespace sunmirrors::testing_x {

// Left without an address, libdbus in SDL_Init forks to autolaunch a bus while the font search
// thread allocates; in a sanitizer build the forked child can then wait for ever on an allocator
// lock that thread held, and SDL_Init never returns. An address refused at once means no bus and
// no fork, and the tests never reach the session bus of whoever runs them.
inline EnvChange NoSessionBus() {
  return {"DBUS_SESSION_BUS_ADDRESS", "unix:path=/dev/null/no-session-bus"};
}

// A session bus of the test's own (dbus-daemon), ended when destroyed: mutter and kwin register
// their names there, and the test asks kwin about its windows there.
class SessionBus {
 public:
  // Waits until the daemon has said its address. Throws std::runtime_error if it never does.
  SessionBus();
  ~SessionBus();
  SessionBus(const SessionBus&) = delete;
  SessionBus& operator=(const SessionBus&) = delete;
  SessionBus(SessionBus&&) = delete;
  SessionBus& operator=(SessionBus&&) = delete;

  EnvChange Environment() const { return {"DBUS_SESSION_BUS_ADDRESS", address_}; }
  const std::string& Address() const { return address_; }

 private:
  std::unique_ptr<ChildProcess> daemon_;
  std::string address_;
};

}  // namespace sunmirrors::testing_x
