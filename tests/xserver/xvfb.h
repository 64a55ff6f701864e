// An X server of the test's own: Xvfb on a free display number, stopped when destroyed.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "tests/xserver/child_process.h"

namespace sunmirrors::testing_x {

class Xvfb {
 public:
  // A screen of this size at this depth (24 bits a pixel unless told), with these further server
  // options. Throws std::runtime_error if Xvfb does not start.
  Xvfb(int width, int height, const std::vector<std::string>& options = {}, int depth = 24);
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
