// weston nested in an X server of the test's own, and the program on weston with only
// WAYLAND_DISPLAY: XTest moves on the outer server drive weston's pointer, and the output is read
// back there.
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "field/palette.h"
#include "tests/desktop/desktop_support.h"
#include "tests/xserver/child_process.h"
#include "tests/xserver/weston.h"
#include "tests/xserver/x_client.h"
#include "tests/xserver/xvfb.h"

namespace sunmirrors::testing_x {

class NestedWayland {
 public:
  // The outer screen is larger than weston's output, so that the pointer can come in from
  // outside it; it rests at (park_x, park_y) of the output window while the program starts.
  // keep_stdout: what the program prints is kept for program().Stdout().
  NestedWayland(int outer_width, int outer_height, const NestedIn& weston, int park_x, int park_y,
                const std::vector<EnvChange>& extra_env = {}, bool keep_stdout = false)
      : outer_(outer_width, outer_height), x_(outer_.Display()) {
    NestedIn in = weston;
    in.outer_display = outer_.Display();
    weston_ = std::make_unique<Weston>(in);
    output_ = weston_->Output();
    EnterOutput(x_, output_, park_x, park_y);
    std::vector<EnvChange> env = weston_->ClientEnvironment();
    env.insert(env.end(), extra_env.begin(), extra_env.end());
    program_ = std::make_unique<ChildProcess>(SUNMIRRORS_PROGRAM, std::vector<std::string>{}, env,
                                              keep_stdout);
  }

  // Waits until the program's full-screen window has replaced the desktop with black.
  bool WaitUntilReady() {
    const Image black = Filled(output_.width, output_.height, Black);
    return WaitForOutput(black) == black;
  }

  // What the output shows once it equals the picture, or once the program has ended, or after
  // the timeout.
  Image WaitForOutput(const Image& expected,
                      std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
    return x_.WaitForScreenArea(
        output_, [&](const Image& s) { return s == expected || !program_->Running(); }, timeout);
  }

  std::string Stderr() const { return program_->Stderr() + "\nweston:\n" + weston_->Log(); }

  XClient& x() { return x_; }
  ChildProcess& program() { return *program_; }
  Weston& weston() { return *weston_; }
  const WindowGeometry& output() const { return output_; }

 private:
  Xvfb outer_;
  XClient x_;
  std::unique_ptr<Weston> weston_;
  WindowGeometry output_;
  std::unique_ptr<ChildProcess> program_;
};

}  // namespace sunmirrors::testing_x
