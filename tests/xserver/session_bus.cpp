/*
 * Starts a dbus-daemon, keeps the address it prints on stdout, and ends the daemon on destruction.
 */
#include "tests/xserver/session_bus.h"

#include <csignal>

#include <chrono>
#include <stdexcept>
#include <vector>

#include "tests/xserver/wait_until.h"

namespace sunmirrors::testing_x {

SessionBus::SessionBus() {
  daemon_ = std::make_unique<ChildProcess>(
      "/usr/bin/dbus-daemon",
      std::vector<std::string>{"--session", "--nofork", "--nopidfile", "--print-address=1"},
      std::vector<EnvChange>{}, true);
  // The daemon prints its address, one line, once it listens.
  const bool said = WaitUntil(
      [&] { return daemon_->Stdout().find('\n') != std::string::npos || !daemon_->Running(); },
      std::chrono::seconds(10));
  const std::string out = daemon_->Stdout();
  // The wait also ends when the daemon exits, so `said` alone does not prove an address came; the
  // newline does.
  if (!said || out.find('\n') == std::string::npos) {
    throw std::runtime_error("dbus-daemon gave no address: " + daemon_->Stderr());
  }
  address_ = out.substr(0, out.find('\n'));
}

SessionBus::~SessionBus() {
  if (daemon_->Running()) {
    // SIGTERM asks the daemon to end by itself; the wait for that is at most five seconds.
    daemon_->Signal(SIGTERM);
    daemon_->WaitForExit(std::chrono::seconds(5));
  }
}

}  // namespace sunmirrors::testing_x
