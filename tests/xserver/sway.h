// sway, nested in an X server of the test's own, run as an unprivileged user (it refuses root);
// swaymsg says where a window is.
#pragma once

#include <optional>
#include <string>

#include "tests/xserver/nested_compositor.h"

namespace sunmirrors::testing_x {

class Sway : public NestedCompositor {
 public:
  // The colour of the desktop's background, where no window is.
  static constexpr Colour Desktop = Rgb(0x33, 0x66, 0x99);

  // Waits until its output shows the background colour (see NestedCompositor::Start).
  explicit Sway(const Nested& how);

  // Sets its output's scale (swaymsg): the mode, in device pixels, stays.
  void SetScale(double scale);

  bool ReportsWindows() const override { return true; }
  // From its tree of windows (swaymsg -t get_tree); sway has no task bar to leave.
  std::optional<ManagedWindow> WindowOf(int pid) override;

 private:
  std::string ipc_socket_;
};

}  // namespace sunmirrors::testing_x
