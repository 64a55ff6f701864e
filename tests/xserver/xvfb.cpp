#include "tests/xserver/xvfb.h"

#include <poll.h>
#include <unistd.h>
#include <csignal>

#include <chrono>
#include <stdexcept>

namespace sunmirrors::testing_x {

Xvfb::Xvfb(int width, int height, const std::vector<std::string>& options, int depth) {
  int ready[2];
  if (pipe(ready) != 0) {
    throw std::runtime_error("cannot make a pipe for Xvfb");
  }
  // Xvfb picks a free display number itself and writes it to the pipe once it accepts clients.
  // No -br: the root shows its grey weave, so a black screen proves the program painted it.
  std::vector<std::string> arguments{
      "-displayfd",
      std::to_string(ready[1]),
      "-screen",
      "0",
      std::to_string(width) + "x" + std::to_string(height) + "x" + std::to_string(depth),
      "-nolisten",
      "tcp",
      "-noreset"};
  arguments.insert(arguments.end(), options.begin(), options.end());
  server_ = std::make_unique<ChildProcess>("/usr/bin/Xvfb", arguments, std::vector<EnvChange>{});
  close(ready[1]);
  std::string number;
  pollfd wait{ready[0], POLLIN, 0};
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < deadline) {
    if (poll(&wait, 1, 100) > 0) {
      char c = 0;
      if (read(ready[0], &c, 1) != 1 || c == '\n') {
        break;
      }
      number += c;
    }
  }
  close(ready[0]);
  if (number.empty()) {
    throw std::runtime_error("Xvfb did not start: " + server_->Stderr());
  }
  display_ = ":" + number;
}

Xvfb::~Xvfb() {
  if (server_->Running()) {
    server_->Signal(SIGTERM);
    server_->WaitForExit(std::chrono::seconds(5));
  }
}

void Xvfb::Kill() {
  server_->Signal(SIGKILL);
  server_->WaitForExit(std::chrono::seconds(5));
}

}  // namespace sunmirrors::testing_x
