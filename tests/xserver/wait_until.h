// Waiting for a state a test needs, by looking again and again, never by sleeping a fixed time.
#pragma once

#include <chrono>
#include <thread>

namespace sunmirrors::testing_x {

// Asks `done` every millisecond until it says yes; false if the time runs out first.
template <typename Done>
bool WaitUntil(Done done, std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) {
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

}  // namespace sunmirrors::testing_x
