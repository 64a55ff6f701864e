// The program as a native Wayland client of weston, nested in an X server of the test's own:
// XTest moves on the outer server drive weston's pointer, and the picture is read back there.
#include <X11/keysym.h>
#include <gtest/gtest.h>
#include <csignal>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "field/palette.h"
#include "tests/desktop/desktop_support.h"
#include "tests/xserver/child_process.h"
#include "tests/xserver/replay.h"
#include "tests/xserver/weston.h"
#include "tests/xserver/x_client.h"
#include "tests/xserver/xvfb.h"

namespace sunmirrors::testing_x {
namespace {

// weston's output, inside a larger outer screen: the pointer can come in from outside it.
constexpr int OutputWidth = 1024;
constexpr int OutputHeight = 768;

// weston in an X server of its own, and the program on weston with only WAYLAND_DISPLAY.
class WaylandSession {
 public:
  WaylandSession() : outer_(1280, 1024), x_(outer_.Display()) {
    weston_ = std::make_unique<Weston>(NestedIn{outer_.Display(), OutputWidth, OutputHeight});
    output_ = weston_->Output();
    // Resting over the output before the program's window is there.
    EnterOutput(x_, output_, ParkX, ParkY);
    program_ = std::make_unique<ChildProcess>(SUNMIRRORS_PROGRAM, std::vector<std::string>{},
                                              weston_->ClientEnvironment());
  }

  // Waits until the program's full-screen window has replaced the desktop with black.
  bool WaitUntilReady() {
    const Image black = Filled(output_.width, output_.height, Black);
    return x_.WaitForScreenArea(
               output_, [&](const Image& s) { return s == black; }, seconds(10)) == black;
  }

  // Moves the pointer through these places of the output; returns what the output showed last
  // and the canvas's picture of the same frames, which it must equal.
  std::pair<Image, Image> MoveThrough(const std::vector<Step>& steps) {
    SendMoves(x_, output_.x, output_.y, steps);
    Image expected = Replay(OutputWidth, OutputHeight, steps);
    Image shown = x_.WaitForScreenArea(
        output_, [&](const Image& s) { return s == expected; }, seconds(10));
    return {std::move(shown), std::move(expected)};
  }

  std::string Stderr() const { return program_->Stderr() + "\nweston:\n" + weston_->Log(); }

  XClient& x() { return x_; }
  ChildProcess& program() { return *program_; }
  const WindowGeometry& output() const { return output_; }

 private:
  Xvfb outer_;
  XClient x_;
  std::unique_ptr<Weston> weston_;
  WindowGeometry output_;
  std::unique_ptr<ChildProcess> program_;
};

TEST(Wayland, StaysBlackWhileThePointerRestsOverIt) {
  WaylandSession s;
  ASSERT_TRUE(s.WaitUntilReady()) << "the desktop was never covered: " << s.Stderr();
  const Image black = Filled(OutputWidth, OutputHeight, Black);
  const auto changed = ChangeWithin(s.x(), s.output(), black, Hold);
  EXPECT_FALSE(changed.has_value()) << "drawn with no move: " << Difference(*changed, black);
  EXPECT_TRUE(s.program().Running()) << s.Stderr();
}

struct MoveCase {
  const char* name;
  std::vector<Step> moves;  // places on the output
};

void PrintTo(const MoveCase& c, std::ostream* out) {
  *out << c.name;
}

class WaylandMoves : public testing::TestWithParam<MoveCase> {};

TEST_P(WaylandMoves, DrawTheCanvasFramesPixelForPixel) {
  WaylandSession s;
  ASSERT_TRUE(s.WaitUntilReady()) << "the desktop was never covered: " << s.Stderr();
  const auto [shown, expected] = s.MoveThrough(GetParam().moves);
  EXPECT_EQ(shown, expected) << Difference(shown, expected);
  // Read off the screen itself: the ring at the output's centre.
  EXPECT_EQ(shown.At(OutputWidth / 2 + 10, OutputHeight / 2), Red) << "target ring";
}

INSTANTIATE_TEST_SUITE_P(
    Frames, WaylandMoves,
    testing::Values(MoveCase{"OneMove", {Move{700, 100}}},
                    MoveCase{"SeveralMoves",
                             {Move{700, 100}, Move{200, 300}, Move{900, 650}, Move{512, 40}}},
                    // The output's far corner: output-local places are outer minus its origin.
                    MoveCase{"ToTheLastPixel", {Move{OutputWidth - 1, OutputHeight - 1}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Wayland, AButtonPressWithoutAMoveDrawsTheFrameAtThePointer) {
  WaylandSession s;
  ASSERT_TRUE(s.WaitUntilReady()) << "the desktop was never covered: " << s.Stderr();
  s.x().Click(1);
  s.x().Sync();
  const Image expected = Replay(OutputWidth, OutputHeight, {Move{ParkX, ParkY}});
  const Image shown = s.x().WaitForScreenArea(
      s.output(), [&](const Image& i) { return i == expected; }, seconds(10));
  EXPECT_EQ(shown, expected) << Difference(shown, expected);
}

struct EndCase {
  const char* name;
  int signal;  // 0: the Esc key
};

void PrintTo(const EndCase& c, std::ostream* out) {
  *out << c.name;
}

class WaylandEnds : public testing::TestWithParam<EndCase> {};

// Right after start, with no click: the window must have taken the keyboard by itself.
TEST_P(WaylandEnds, WithStatusZero) {
  WaylandSession s;
  ASSERT_TRUE(s.WaitUntilReady()) << "the desktop was never covered: " << s.Stderr();
  if (GetParam().signal == 0) {
    s.x().TapKey(XK_Escape);
    s.x().Sync();
  } else {
    s.program().Signal(GetParam().signal);
  }
  ExpectEnds(s.program(), 0, Budget(1000), GetParam().name);
}

INSTANTIATE_TEST_SUITE_P(Endings, WaylandEnds,
                         testing::Values(EndCase{"Esc", 0}, EndCase{"SIGTERM", SIGTERM}),
                         [](const auto& info) { return std::string(info.param.name); });

// weston's headless backend has no input device at all: no pointer, no keyboard.
TEST(WaylandWithoutASeat, SaysSoInOneLineAndEndsWithStatusOne) {
  Weston weston(Headless{1024, 768});
  ChildProcess program(SUNMIRRORS_PROGRAM, {}, weston.ClientEnvironment());
  const auto status = program.WaitForExit(seconds(10));
  ASSERT_TRUE(status.has_value()) << "still running ten seconds in: " << program.Stderr();
  EXPECT_EQ(ExitCode(*status), 1) << "wait status " << *status << ": " << program.Stderr();
  EXPECT_EQ(Lines(program.Stderr()), 1) << program.Stderr();
  EXPECT_EQ(program.Stderr().rfind("sunmirrors: ", 0), 0U) << program.Stderr();
}

}  // namespace
}  // namespace sunmirrors::testing_x
