// The program as a native Wayland client of weston, nested in an X server of the test's own:
// XTest moves on the outer server drive weston's pointer, and the picture is read back there.
#include <X11/keysym.h>
#include <gtest/gtest.h>
#include <csignal>

#include <chrono>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "field/palette.h"
#include "tests/desktop/desktop_support.h"
#include "tests/desktop/nested_wayland.h"
#include "tests/xserver/child_process.h"
#include "tests/xserver/nested_compositor.h"
#include "tests/xserver/program_stderr.h"
#include "tests/xserver/replay.h"
#include "tests/xserver/weston.h"
#include "tests/xserver/x_client.h"
#include "tests/xserver/xvfb.h"

namespace sunmirrors::testing_x {
namespace {

// weston's output, inside a larger outer screen: the pointer can come in from outside it.
constexpr int OutputWidth = 1024;
constexpr int OutputHeight = 768;

// The program on weston's output, the pointer resting over the output before the window is there.
class WaylandSession : public NestedWayland {
 public:
  WaylandSession() : NestedWayland(1280, 1024, {"", OutputWidth, OutputHeight}, ParkX, ParkY) {}

  // Moves the pointer through these places of the output; returns what the output showed last
  // and the canvas's picture of the same frames, which it must equal.
  std::pair<Image, Image> MoveThrough(const std::vector<Step>& steps) {
    SendMoves(x(), output().x, output().y, steps);
    Image expected = Replay(OutputWidth, OutputHeight, steps);
    Image shown = WaitForOutput(expected);
    return {std::move(shown), std::move(expected)};
  }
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

// The window shows through the program's own shared memory: no graphics library is loaded for it,
// nor libdecor, unless the system's SDL is linked with it (Debian 13's and unstable's); even then
// none of libdecor's plugins, which draw decorations. Nothing goes to stderr but, on SDL 3.4, the
// two lines libdecor prints when it finds no plugin.
TEST(Wayland, LoadsNoGraphicsLibraryAndSaysNothing) {
  WaylandSession s;
  ASSERT_TRUE(s.WaitUntilReady()) << "the desktop was never covered: " << s.Stderr();
  const auto [shown, expected] = s.MoveThrough({Move{700, 100}});
  ASSERT_EQ(shown, expected) << Difference(shown, expected);
  const std::vector<std::string> mapped = MappedFiles(s.program().Pid());
  const SystemSdl sdl = SdlOf(mapped);
  for (const std::string& file : mapped) {
    for (const char* graphics : {"/libEGL", "/libGL", "/libvulkan"}) {
      EXPECT_EQ(file.find(graphics), std::string::npos) << file;
    }
    EXPECT_EQ(file.find("libdecor/plugins"), std::string::npos) << file;
    if (!sdl.links_libdecor) {
      EXPECT_EQ(file.find("/libdecor"), std::string::npos) << file;
    }
  }
  s.x().TapKey(XK_Escape);
  s.x().Sync();
  ExpectEnds(s.program(), 0, Budget(1000), "Esc");
  EXPECT_EQ(SaidByTheProgram(sdl, s.program().Stderr()), "");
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

class CompositorGone : public testing::TestWithParam<bool> {};

// A display that goes away is never success: one line and status 1, as on X11.
TEST_P(CompositorGone, EndsTheProgramWithStatusOneAndOneLine) {
  WaylandSession s;
  ASSERT_TRUE(s.WaitUntilReady()) << "the desktop was never covered: " << s.Stderr();
  const auto [shown, expected] = s.MoveThrough({Move{700, 100}});
  ASSERT_EQ(shown, expected) << Difference(shown, expected);
  const SystemSdl sdl = SdlOf(MappedFiles(s.program().Pid()));
  if (GetParam()) {
    std::vector<Step> flood;
    flood.reserve(2000);
    for (int i = 0; i < 2000; ++i) {
      flood.emplace_back(Move{100 + (i * 7) % 800, 100 + (i * 13) % 500});
    }
    SendMoves(s.x(), s.output().x, s.output().y, flood);
  }
  s.weston().Kill();
  const auto status = s.program().WaitForExit(Budget(2000));
  ASSERT_TRUE(status.has_value()) << "still running two seconds after the compositor went away";
  EXPECT_EQ(ExitCode(*status), 1) << "wait status " << *status << ": " << s.program().Stderr();
  const std::string said = SaidByTheProgram(sdl, s.program().Stderr());
  EXPECT_EQ(Lines(said), 1) << said;
  EXPECT_EQ(said.rfind("sunmirrors: lost the connection to the display", 0), 0U) << said;
}

INSTANTIATE_TEST_SUITE_P(AtRestAndMidFlood, CompositorGone, testing::Bool(),
                         [](const auto& info) { return info.param ? "MidFlood" : "AtRest"; });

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
