// The program's session bus in tests on an X display of their own: none, refused at once.
#pragma once

#include "tests/xserver/child_process.h"

namespace sunmirrors::testing_x {

// Left without an address, libdbus in SDL_Init forks to autolaunch a bus while the font search
// thread allocates; in a sanitizer build the forked child can then wait for ever on an allocator
// lock that thread held, and SDL_Init never returns. An address refused at once means no bus and
// no fork, and the tests never reach the session bus of whoever runs them.
inline EnvChange NoSessionBus() {
  return {"DBUS_SESSION_BUS_ADDRESS", "unix:path=/dev/null/no-session-bus"};
}

}  // namespace sunmirrors::testing_x
