// The program under a window manager: openbox on an Xvfb of the test's own.
#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "field/palette.h"
#include "tests/desktop/desktop_support.h"
#include "tests/xserver/child_process.h"
#include "tests/xserver/openbox.h"
#include "tests/xserver/replay.h"
#include "tests/xserver/wait_until.h"
#include "tests/xserver/x_client.h"
#include "tests/xserver/xvfb.h"

namespace sunmirrors::testing_x {
namespace {

constexpr int Width = 1024;
constexpr int Height = 768;

bool Has(const std::vector<std::string>& atoms, const std::string& name) {
  return std::find(atoms.begin(), atoms.end(), name) != atoms.end();
}

// openbox managing its own Xvfb, and the program started under it with the pointer resting.
class OpenboxSession {
 public:
  OpenboxSession() : xvfb_(Width, Height), x_(xvfb_.Display()), openbox_(xvfb_.Display()) {
    x_.MoveTo(ParkX, ParkY);
    x_.Sync();
    program_ = std::make_unique<ChildProcess>(SUNMIRRORS_PROGRAM, std::vector<std::string>{},
                                              ProgramOnX(xvfb_.Display()));
  }

  // Waits for the client window (reparented into openbox's frame) and a black screen; says
  // what never came, or nothing.
  std::string WaitUntilReady() {
    window_ = x_.WaitForWindow(program_->Pid(), seconds(10));
    if (!window_) {
      // Stuck before SDL made its window, or a window the window manager never mapped.
      return x_.WindowsOf(program_->Pid()).empty() ? "no window mapped: the program made none"
                                                   : "no window mapped: its window is unmapped";
    }
    const Image black = Filled(Width, Height, Black);
    const Image shown = x_.WaitForScreen([&](const Image& s) { return s == black; }, seconds(10));
    return shown == black ? "" : "never black: " + Difference(shown, black);
  }

  std::pair<Image, Image> MoveThrough(const std::vector<Step>& steps) {
    SendMoves(x_, 0, 0, steps);
    Image expected = Replay(Width, Height, steps);
    Image shown = x_.WaitForScreen([&](const Image& s) { return s == expected; }, seconds(10));
    return {std::move(shown), std::move(expected)};
  }

  std::string Stderr() const { return program_->Stderr() + "\nopenbox:\n" + openbox_.Messages(); }

  XClient& x() { return x_; }
  ChildProcess& program() { return *program_; }
  unsigned long window() const { return *window_; }

 private:
  Xvfb xvfb_;
  XClient x_;
  Openbox openbox_;
  std::unique_ptr<ChildProcess> program_;
  std::optional<unsigned long> window_;
};

TEST(Openbox, FullScreenWithoutAFrameAndOffTheTaskBar) {
  OpenboxSession s;
  ASSERT_EQ(s.WaitUntilReady(), "") << s.Stderr();
  const WindowGeometry client = s.x().Geometry(s.window());
  EXPECT_EQ(client.x, 0);
  EXPECT_EQ(client.y, 0);
  EXPECT_EQ(client.width, Width);
  EXPECT_EQ(client.height, Height);
  // openbox reparents every client; with no decoration its frame is the client's own size.
  const WindowGeometry frame = s.x().Geometry(s.x().TopLevel(s.window()));
  EXPECT_EQ(frame.x, 0);
  EXPECT_EQ(frame.y, 0);
  EXPECT_EQ(frame.width, Width);
  EXPECT_EQ(frame.height, Height);

  const std::vector<std::string> state = s.x().AtomList(s.window(), "_NET_WM_STATE");
  EXPECT_TRUE(Has(state, "_NET_WM_STATE_FULLSCREEN"));
  EXPECT_TRUE(Has(state, "_NET_WM_STATE_SKIP_TASKBAR"));

  const auto [shown, expected] = s.MoveThrough({Move{700, 100}, Move{200, 300}});
  EXPECT_EQ(shown, expected) << Difference(shown, expected);
}

TEST(Openbox, EscRightAfterStartEndsWithoutAClick) {
  OpenboxSession s;
  ASSERT_EQ(s.WaitUntilReady(), "") << s.Stderr();
  s.x().TapKey(XK_Escape);
  s.x().Sync();
  ExpectEnds(s.program(), 0, Budget(1000), "Esc");
}

TEST(Openbox, MinimiseAndRestoreKeepThePicture) {
  OpenboxSession s;
  ASSERT_EQ(s.WaitUntilReady(), "") << s.Stderr();
  const std::vector<Step> moves{Move{700, 100}, Move{200, 300}};
  const auto first = s.MoveThrough(moves);
  const Image& expected = first.second;
  ASSERT_EQ(first.first, expected) << Difference(first.first, expected);

  s.x().Iconify(s.window());
  // ICCCM's WM_STATE says iconic (3) once the window manager has minimised it.
  const auto minimised = [&] {
    const std::vector<long> wm_state = s.x().Cardinals(s.window(), "WM_STATE");
    return !s.x().Viewable(s.window()) && !wm_state.empty() && wm_state[0] == 3;
  };
  const auto deadline = std::chrono::steady_clock::now() + seconds(10);
  while (!minimised() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(milliseconds(5));
  }
  ASSERT_TRUE(minimised()) << "never minimised" << s.Stderr();
  EXPECT_NE(s.x().Screen(), expected) << "the picture stayed on the screen";

  // Restored under the pointer, which has rested where the last move left it: no new frame.
  s.x().Activate(s.window());
  const Image restored =
      s.x().WaitForScreen([&](const Image& i) { return i == expected; }, seconds(10));
  std::vector<Step> redrawn = moves;
  redrawn.emplace_back(std::get<Move>(moves.back()));
  EXPECT_EQ(restored, expected) << "after restore: " << Difference(restored, expected)
                                << (restored == Replay(Width, Height, redrawn)
                                        ? "; a frame was drawn again at the resting pointer"
                                        : "");
  EXPECT_TRUE(s.x().Viewable(s.window()));
  const WindowGeometry g = s.x().Geometry(s.window());
  EXPECT_TRUE(g.x == 0 && g.y == 0 && g.width == Width && g.height == Height)
      << "restored at " << g.width << "x" << g.height << "+" << g.x << "+" << g.y;
  const std::vector<std::string> state = s.x().AtomList(s.window(), "_NET_WM_STATE");
  EXPECT_TRUE(Has(state, "_NET_WM_STATE_FULLSCREEN")) << "restored, but not full screen";
  EXPECT_TRUE(Has(state, "_NET_WM_STATE_SKIP_TASKBAR"));

  // And it goes on from there.
  std::vector<Step> more = moves;
  more.emplace_back(Move{900, 650});
  const auto [next, next_expected] = s.MoveThrough(more);
  EXPECT_EQ(next, next_expected) << "a move after restore: " << Difference(next, next_expected)
                                 << (next == expected ? "; the move was not drawn" : "");
}

// openbox started this many milliseconds after the program (before it when negative), and the
// run's number: openbox, starting, may take a map request and never map the window, or give
// the focus to a window of its own after the program took it, also once the program has stopped
// watching the focus (5 s after the map; its arrival starts the watch again).
class OpenboxStartingAround : public testing::TestWithParam<std::tuple<int, int>> {};

TEST_P(OpenboxStartingAround, TheWindowShowsAndEscEndsItWithoutAClick) {
  const int offset = std::get<0>(GetParam());
  Xvfb xvfb(Width, Height);
  XClient x(xvfb.Display());
  x.MoveTo(ParkX, ParkY);
  x.Sync();
  std::unique_ptr<Openbox> openbox;
  std::unique_ptr<ChildProcess> program;
  const auto start_openbox = [&] {
    openbox = std::make_unique<Openbox>(xvfb.Display(), Openbox::Start::AtOnce);
  };
  const auto start_program = [&] {
    program = std::make_unique<ChildProcess>(SUNMIRRORS_PROGRAM, std::vector<std::string>{},
                                             ProgramOnX(xvfb.Display()));
  };
  // The time between the two starts is what is tested: kept to, not a wait for a state.
  const auto started = std::chrono::steady_clock::now();
  if (offset < 0) {
    start_openbox();
    std::this_thread::sleep_until(started + milliseconds(-offset));
    start_program();
  } else {
    start_program();
    std::this_thread::sleep_until(started + milliseconds(offset));
    start_openbox();
  }
  const auto messages = [&] { return program->Stderr() + "\nopenbox:\n" + openbox->Messages(); };

  const std::optional<unsigned long> window = x.WaitForWindow(program->Pid(), seconds(10));
  ASSERT_TRUE(window.has_value()) << (x.WindowsOf(program->Pid()).empty()
                                          ? "the program made no window"
                                          : "the window is never mapped")
                                  << "; " << messages();
  const auto framed_over_the_screen = [&] {
    const WindowGeometry g = x.Geometry(*window);
    return x.TopLevel(*window) != *window && x.Viewable(*window) && g.x == 0 && g.y == 0 &&
           g.width == Width && g.height == Height;
  };
  ASSERT_TRUE(WaitUntil(framed_over_the_screen, seconds(10)))
      << "not framed by openbox over the whole screen; " << messages();
  // openbox writes the state it keeps: full screen, whether it started before the program or after.
  EXPECT_TRUE(WaitUntil(
      [&] { return Has(x.AtomList(*window, "_NET_WM_STATE"), "_NET_WM_STATE_FULLSCREEN"); },
      seconds(10)))
      << "not full screen for openbox; " << messages();
  // Focused, and the active window for openbox too: from then on it does not take it back.
  const auto focused = [&] {
    const std::vector<long> active = x.Cardinals(x.Root(), "_NET_ACTIVE_WINDOW");
    return x.Focus() == *window && !active.empty() &&
           static_cast<unsigned long>(active[0]) == *window;
  };
  ASSERT_TRUE(WaitUntil(focused, seconds(10)))
      << "the focus stays on 0x" << std::hex << x.Focus() << "; " << messages();
  x.TapKey(XK_Escape);
  x.Sync();
  ExpectEnds(*program, 0, Budget(1000), "Esc");
}

INSTANTIATE_TEST_SUITE_P(Openbox, OpenboxStartingAround,
                         testing::Combine(testing::Values(-300, -120, -60, -45, -35, -25, -15, 0,
                                                          20, 60, 150, 300, 6000),
                                          testing::Range(1, 3)),
                         [](const auto& info) {
                           const int offset = std::get<0>(info.param);
                           return (offset < 0 ? "Before" + std::to_string(-offset)
                                              : "After" + std::to_string(offset)) +
                                  "ms_Run" + std::to_string(std::get<1>(info.param));
                         });

}  // namespace
}  // namespace sunmirrors::testing_x
