#include "tests/xserver/openbox.h"

#include <csignal>

#include <chrono>
#include <stdexcept>
#include <thread>

#include "tests/xserver/x_client.h"

namespace sunmirrors::testing_x {

Openbox::Openbox(const std::string& display, Start start) {
  process_ = std::make_unique<ChildProcess>(
      "/usr/bin/openbox", std::vector<std::string>{"--sm-disable"},
      std::vector<EnvChange>{{"DISPLAY", display},
                             {"XDG_CONFIG_HOME", home_.Path() + "/config"},
                             {"XDG_CACHE_HOME", home_.Path() + "/cache"},
                             {"XDG_DATA_HOME", home_.Path() + "/data"}});
  if (start == Start::AtOnce) {
    return;
  }
  XClient x(display);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  // openbox names its check window early in its start, before it handles a window's map
  // request; a window mapped in between may never be managed. The current desktop is set once
  // its screen is up.
  while (!x.WindowManagerCheck() || x.Cardinals(x.Root(), "_NET_CURRENT_DESKTOP").empty()) {
    if (!process_->Running()) {
      throw std::runtime_error("openbox ended: " + Messages());
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      throw std::runtime_error("openbox never took over the display: " + Messages());
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // The surest sign that map requests are handled now: a window of the harness's own framed.
  if (!x.WindowManagerFrames(std::chrono::seconds(20))) {
    throw std::runtime_error("openbox never framed a window: " + Messages());
  }
}

Openbox::~Openbox() {
  if (process_->Running()) {
    process_->Signal(SIGTERM);
    process_->WaitForExit(std::chrono::seconds(5));
  }
}

}  // namespace sunmirrors::testing_x
