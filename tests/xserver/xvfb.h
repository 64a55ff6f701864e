// An X server of the test's own: Xvfb on a free display number, stopped when destroyed.
#pragma once

#include <memory>
#include <string>

#include "tests/xserver/child_process.h"

namespace sunmirrors::testing_x {

class Xvfb {
 public:
  // A screen of this size at 24 bits a pixel. Throws std::runtime_error if Xvfb does not start.
  Xvfb(int width, int height);
  ~Xvfb();
  Xvfb(const Xvfb&) = delete;
  Xvfb& operator=(const Xvfb&) = delete;
  Xvfb(Xvfb&&) = delete;
  Xvfb& operator=(Xvfb&&) = delete;

  const std::string& Display() const { return display_; }
  // Kills the server outright, as when a display goes away under its clients.
  void Kill();

 private:
  std::unique_ptr<ChildProcess> server_;
  std::string display_;
};

}  // namespace sunmirrors::testing_x
