// KDE's kwin (kwin_wayland), nested in an X server of the test's own, with a session bus of its
// own, over which its scripting interface says where a window is and what it is.
#pragma once

#include <optional>

#include "tests/xserver/nested_compositor.h"
#include "tests/xserver/session_bus.h"
#include "tests/xserver/temp_dir.h"

namespace sunmirrors::testing_x {

class KWin : public NestedCompositor {
 public:
  // Waits until its output is mapped and black (no Plasma: kwin alone draws no desktop), and its
  // scripting interface answers.
  explicit KWin(const Nested& how);

  bool ReportsWindows() const override { return true; }
  // Asked by a script kwin runs: the window's frame, whether full screen, and whether off the
  // task bar (skipTaskbar, what Plasma's task bar reads).
  std::optional<ManagedWindow> WindowOf(int pid) override;

  // The installed kwin's major version (5 on Debian 12, 6 on Debian 13 and later).
  static int MajorVersion();

 private:
  SessionBus bus_;
  // Debian's binary carries a file capability; where this process's bounding set lacks it, the
  // kernel refuses to start it, and a copy without it runs instead.
  TempDir copy_dir_{"sunmirrors-kwin"};
  int scripts_ = 0;
};

}  // namespace sunmirrors::testing_x
