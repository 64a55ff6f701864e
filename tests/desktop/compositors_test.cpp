// The program on mutter, kwin and sway, each nested in an X server of the test's own, as a Wayland
// client and through the compositor's Xwayland: XTest moves on the outer server drive the
// compositor's pointer, and the picture is read back there.
#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "field/palette.h"
#include "tests/desktop/desktop_support.h"
#include "tests/xserver/child_process.h"
#include "tests/xserver/kwin.h"
#include "tests/xserver/mutter.h"
#include "tests/xserver/nested_compositor.h"
#include "tests/xserver/replay.h"
#include "tests/xserver/sway.h"
#include "tests/xserver/wait_until.h"
#include "tests/xserver/x_client.h"
#include "tests/xserver/xvfb.h"

namespace sunmirrors::testing_x {
namespace {

constexpr int OutputWidth = 1024;
constexpr int OutputHeight = 768;
const WindowGeometry WholeOutput{0, 0, OutputWidth, OutputHeight};

enum class Client { Wayland, Xwayland };

// Who can tell whether the window is off the task bar.
enum class TaskBar {
  Compositor,  // the compositor says (kwin: skipTaskbar, what Plasma's task bar reads)
  NetWmState,  // the window manager's _NET_WM_STATE on the X window (mutter)
  Nobody,      // sway has no task bar; mutter tells nothing of Wayland windows
};

struct Desktop {
  const char* name;
  std::unique_ptr<NestedCompositor> (*start)(const Nested&);
  Client client;
  TaskBar task_bar;
  // The pointer is moved on the Xwayland's own server, not on the outer one: nested sway 1.12
  // (Debian unstable) does not move its Xwayland's pointer with the outer pointer (seen with
  // xdotool: moved to 700,100 and 200,300 outside, it stays at 512,384 inside).
  bool moves_on_xwayland = false;
};

void PrintTo(const Desktop& d, std::ostream* out) {
  *out << d.name;
}

template <typename Compositor>
std::unique_ptr<NestedCompositor> Start(const Nested& how) {
  return std::make_unique<Compositor>(how);
}

bool Covers(const WindowGeometry& g, const WindowGeometry& area) {
  return g.x == area.x && g.y == area.y && g.width == area.width && g.height == area.height;
}

// The compositor on an outer screen larger than its output, and the program started on it with
// the pointer resting over the output.
class CompositorSession {
 public:
  explicit CompositorSession(const Desktop& desktop)
      : desktop_(desktop), outer_(1280, 1024), x_(outer_.Display()) {
    compositor_ = desktop.start(
        {outer_.Display(), OutputWidth, OutputHeight, desktop.client == Client::Xwayland});
    output_ = compositor_->Output();
    EnterOutput(x_, output_, ParkX, ParkY);
    if (desktop.client == Client::Xwayland) {
      xwayland_ = std::make_unique<XClient>(compositor_->XwaylandDisplay());
    }
    program_ = std::make_unique<ChildProcess>(SUNMIRRORS_PROGRAM, std::vector<std::string>{},
                                              desktop.client == Client::Xwayland
                                                  ? compositor_->XwaylandClientEnvironment()
                                                  : compositor_->WaylandClientEnvironment());
  }

  // Waits for the window (on Xwayland, and as the compositor reports it) to cover the output
  // full screen, and for the output to be black; says what never came, or nothing.
  std::string WaitUntilReady() {
    if (xwayland_) {
      window_ = xwayland_->WaitForWindow(program_->Pid(), seconds(10));
      if (!window_) {
        return "no window mapped on Xwayland";
      }
      if (!WaitUntil([&] { return Covers(xwayland_->Geometry(*window_), WholeOutput); })) {
        return "the window on Xwayland is " + Describe(xwayland_->Geometry(*window_)) +
               StateOnXwayland();
      }
    }
    if (compositor_->ReportsWindows()) {
      std::optional<ManagedWindow> seen;
      const bool full_screen = WaitUntil([&] {
        seen = compositor_->WindowOf(program_->Pid());
        return seen && seen->full_screen && Covers(seen->geometry, WholeOutput);
      });
      if (!full_screen) {
        return (seen ? std::string("the compositor has the window at ") + Describe(seen->geometry) +
                           (seen->full_screen ? "" : ", not full screen")
                     : "the compositor reports no window of the program") +
               StateOnXwayland();
      }
    }
    const Image black = Filled(OutputWidth, OutputHeight, Black);
    const Image shown = WaitForOutput(black);
    return shown == black ? "" : "never black: " + Difference(shown, black);
  }

  // The window's _NET_WM_STATE on Xwayland, for messages.
  std::string StateOnXwayland() {
    if (!xwayland_ || !window_) {
      return "";
    }
    std::string said = "; _NET_WM_STATE:";
    for (const std::string& atom : xwayland_->AtomList(*window_, "_NET_WM_STATE")) {
      said += " " + atom;
    }
    return said;
  }

  // Whether the window is off the task bar, as far as anyone can tell here.
  std::optional<bool> OffTheTaskBar() {
    switch (desktop_.task_bar) {
      case TaskBar::Compositor: {
        const auto window = compositor_->WindowOf(program_->Pid());
        return window ? window->off_task_bar : std::nullopt;
      }
      case TaskBar::NetWmState: {
        const auto state = xwayland_->AtomList(*window_, "_NET_WM_STATE");
        return std::find(state.begin(), state.end(), "_NET_WM_STATE_SKIP_TASKBAR") != state.end();
      }
      case TaskBar::Nobody:
        break;
    }
    return std::nullopt;
  }

  Image WaitForOutput(const Image& expected) {
    return x_.WaitForScreenArea(
        output_, [&](const Image& s) { return s == expected; }, seconds(10));
  }

  std::string Stderr() const {
    return program_->Stderr() + "\n" + desktop_.name + ":\n" + compositor_->Log();
  }

  XClient& x() { return x_; }
  // The pointer's moves, in the output's place, where this desktop's client sees them come.
  void SendPointerMoves(const std::vector<Step>& moves) {
    if (desktop_.moves_on_xwayland) {
      SendMoves(*xwayland_, 0, 0, moves);
    } else {
      SendMoves(x_, output_.x, output_.y, moves);
    }
  }
  ChildProcess& program() { return *program_; }
  const WindowGeometry& output() const { return output_; }

 private:
  const Desktop& desktop_;
  Xvfb outer_;
  XClient x_;
  std::unique_ptr<NestedCompositor> compositor_;
  WindowGeometry output_;
  std::unique_ptr<XClient> xwayland_;
  std::unique_ptr<ChildProcess> program_;
  std::optional<unsigned long> window_;  // on Xwayland
};

class OnCompositor : public testing::TestWithParam<Desktop> {
 protected:
  void SetUp() override {
    try {
      session_ = std::make_unique<CompositorSession>(GetParam());
    } catch (const CompositorUnavailable& e) {
      if (InContinuousIntegration()) {
        FAIL() << e.what() << " (CI=true: every desktop must start there)";
      }
      GTEST_SKIP() << e.what();
    }
    const std::string not_ready = session_->WaitUntilReady();
    ASSERT_EQ(not_ready, "") << session_->Stderr();
  }

  CompositorSession& s() { return *session_; }

 private:
  std::unique_ptr<CompositorSession> session_;
};

TEST_P(OnCompositor, FullScreenBlackAtRestOffTheTaskBarAndTheCanvasFrames) {
  const Image black = Filled(OutputWidth, OutputHeight, Black);
  const auto changed = ChangeWithin(s().x(), s().output(), black, Hold);
  EXPECT_FALSE(changed.has_value()) << "drawn with no move: " << Difference(*changed, black);

  const std::optional<bool> off = s().OffTheTaskBar();
  if (GetParam().task_bar != TaskBar::Nobody) {
    EXPECT_EQ(off, std::optional<bool>(true)) << "the task bar would list the window";
  }

  const std::vector<Step> moves{Move{700, 100}, Move{200, 300}, Move{900, 650}};
  s().SendPointerMoves(moves);
  const Image expected = Replay(OutputWidth, OutputHeight, moves);
  const Image shown = s().WaitForOutput(expected);
  EXPECT_EQ(shown, expected) << Difference(shown, expected) << "\n" << s().Stderr();
  EXPECT_EQ(shown.At(OutputWidth / 2 + 10, OutputHeight / 2), Red) << "target ring";
}

// Right after start, with no click: the window must have taken the keyboard by itself.
TEST_P(OnCompositor, EscEndsWithStatusZero) {
  s().x().TapKey(XK_Escape);
  s().x().Sync();
  ExpectEnds(s().program(), 0, Budget(1000), "Esc");
}

INSTANTIATE_TEST_SUITE_P(
    RealDesktops, OnCompositor,
    testing::Values(Desktop{"MutterWayland", Start<Mutter>, Client::Wayland, TaskBar::Nobody},
                    Desktop{"MutterXwayland", Start<Mutter>, Client::Xwayland, TaskBar::NetWmState},
                    Desktop{"KWinWayland", Start<KWin>, Client::Wayland, TaskBar::Compositor},
                    Desktop{"KWinXwayland", Start<KWin>, Client::Xwayland, TaskBar::Compositor},
                    Desktop{"SwayWayland", Start<Sway>, Client::Wayland, TaskBar::Nobody},
                    Desktop{"SwayXwayland", Start<Sway>, Client::Xwayland, TaskBar::Nobody, true}),
    [](const auto& info) { return std::string(info.param.name); });

// sway's X window manager answers a map request by writing its own _NET_WM_STATE over the
// window's, with FULLSCREEN only if it saw the window set it: a window that set it before the
// window manager watched it (sway busy meanwhile) is full screen only once it asks again, mapped.
// Here sway is stopped while the program makes its window and asks for full screen.
TEST(SwayXwayland, FullScreenThoughTheWindowManagerMissedTheStateSetBeforeTheMap) {
  Xvfb outer(1280, 1024);
  XClient x(outer.Display());
  std::unique_ptr<Sway> sway;
  try {
    sway = std::make_unique<Sway>(Nested{outer.Display(), OutputWidth, OutputHeight, true});
  } catch (const CompositorUnavailable& e) {
    GTEST_SKIP() << e.what();
  }
  EnterOutput(x, sway->Output(), ParkX, ParkY);
  XClient xwayland(sway->XwaylandDisplay());
  const auto has_full_screen = [&](unsigned long window) {
    const std::vector<std::string> state = xwayland.AtomList(window, "_NET_WM_STATE");
    return std::find(state.begin(), state.end(), "_NET_WM_STATE_FULLSCREEN") != state.end();
  };

  sway->Pause();
  ChildProcess program(SUNMIRRORS_PROGRAM, {}, sway->XwaylandClientEnvironment());
  std::optional<unsigned long> window;
  const bool asked = WaitUntil([&] {
    for (const unsigned long w : xwayland.WindowsOf(program.Pid())) {
      if (has_full_screen(w)) {
        window = w;
      }
    }
    return window.has_value();
  });
  sway->Resume();
  ASSERT_TRUE(asked) << "the unmapped window never asked for full screen: " << program.Stderr();

  std::optional<ManagedWindow> seen;
  const bool full_screen = WaitUntil([&] {
    seen = sway->WindowOf(program.Pid());
    return seen && seen->full_screen && Covers(seen->geometry, WholeOutput) &&
           has_full_screen(*window);
  });
  EXPECT_TRUE(full_screen) << (seen ? "sway has the window at " + Describe(seen->geometry) +
                                          (seen->full_screen ? "" : ", not full screen")
                                    : std::string("sway has no window of the program"))
                           << (has_full_screen(*window) ? "" : "; no FULLSCREEN in _NET_WM_STATE")
                           << "\n"
                           << program.Stderr() << "\nsway:\n"
                           << sway->Log();
}

}  // namespace
}  // namespace sunmirrors::testing_x
