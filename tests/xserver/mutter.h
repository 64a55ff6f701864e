// GNOME's mutter, nested in an X server of the test's own, with a session bus of its own.
#pragma once

#include <optional>

#include "tests/xserver/nested_compositor.h"
#include "tests/xserver/session_bus.h"

namespace sunmirrors::testing_x {

class Mutter : public NestedCompositor {
 public:
  // Waits until its output shows the desktop (see NestedCompositor::Start).
  explicit Mutter(const Nested& how);

  // mutter alone (no GNOME Shell) tells no one of its windows.
  bool ReportsWindows() const override { return false; }
  std::optional<ManagedWindow> WindowOf(int /*pid*/) override { return std::nullopt; }

 private:
  SessionBus bus_;
};

}  // namespace sunmirrors::testing_x
