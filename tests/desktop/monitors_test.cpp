// One X screen split into two monitors under openbox: the window covers the monitor the pointer
// is on at start, and the field is laid out for that monitor alone.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "field/palette.h"
#include "tests/desktop/desktop_support.h"
#include "tests/xserver/child_process.h"
#include "tests/xserver/openbox.h"
#include "tests/xserver/randr.h"
#include "tests/xserver/replay.h"
#include "tests/xserver/x_client.h"
#include "tests/xserver/xvfb.h"

namespace sunmirrors::testing_x {
namespace {

// The two rectangles tile the 3840 x 1080 screen with no gap or overlap: Left ends at x 1919 and
// Right starts at 1920. The same values go to RandR, are checked against what it reports, and
// serve as the expected window area.
const Monitor Left{"left", 0, 0, 1920, 1080};
const Monitor Right{"right", 1920, 0, 1920, 1080};

struct StartPlace {
  const char* name;
  int pointer_x;  // on the whole screen
  int pointer_y;
  // Must be the monitor that contains the pointer place: x 3000 falls in Right, which spans 1920
  // to 3839.
  Monitor covered;
};

// gtest finds this by argument-dependent lookup and prints the case's name instead of its raw
// bytes.
void PrintTo(const StartPlace& c, std::ostream* out) {
  *out << c.name;
}

class TwoMonitors : public testing::TestWithParam<StartPlace> {};

TEST_P(TwoMonitors, TheWindowCoversTheMonitorUnderThePointerLaidOutForIt) {
  const StartPlace& c = GetParam();
  const Monitor& m = c.covered;
  Xvfb xvfb(3840, 1080);
  RandR randr(xvfb.Display());
  randr.SetMonitors({Left, Right});
  ASSERT_EQ(randr.Monitors(), (std::vector<Monitor>{Left, Right}));
  Openbox openbox(xvfb.Display());
  XClient x(xvfb.Display());
  // The pointer has to rest on the chosen monitor before the program starts, because the place at
  // start decides which one is covered.
  x.MoveTo(c.pointer_x, c.pointer_y);
  x.Sync();
  ChildProcess program(SUNMIRRORS_PROGRAM, {}, ProgramOnX(xvfb.Display()));
  const auto window = x.WaitForWindow(program.Pid(), seconds(10));
  ASSERT_TRUE(window.has_value()) << program.Stderr() << openbox.Messages();

  // Asks the server afresh on each call, since a mapped window may still be moved or resized.
  const auto covers = [&] {
    const WindowGeometry g = x.Geometry(*window);
    return g.x == m.x && g.y == m.y && g.width == m.width && g.height == m.height;
  };
  const auto deadline = std::chrono::steady_clock::now() + seconds(10);
  while (!covers() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(milliseconds(5));
  }
  const WindowGeometry g = x.Geometry(*window);
  EXPECT_TRUE(covers()) << "covers " << g.width << "x" << g.height << "+" << g.x << "+" << g.y
                        << ", not the " << m.name << " monitor";

  const WindowGeometry area{m.x, m.y, m.width, m.height};
  const Image black = Filled(m.width, m.height, Black);
  ASSERT_EQ(x.WaitForScreenArea(
                area, [&](const Image& s) { return s == black; }, seconds(10)),
            black)
      << "the " << m.name << " monitor never went black";

  // Places on the monitor: the whole screen's are the monitor's origin plus these.
  const std::vector<Step> moves{Move{700, 100}, Move{1500, 250}};
  // On Right, Move{700, 100} is sent to (2620, 100) on the screen, while Replay gets (700, 100)
  // and one monitor's size; a field laid out for all 3840 pixels would not match.
  SendMoves(x, m.x, m.y, moves);
  const Image expected = Replay(m.width, m.height, moves);
  const Image shown = x.WaitForScreenArea(
      area, [&](const Image& s) { return s == expected; }, seconds(10));
  EXPECT_EQ(shown, expected) << Difference(shown, expected);
  // Checks one fixed pixel without relying on Replay: (970, 540) in the picture, which on Right is
  // (2890, 540) on the screen.
  EXPECT_EQ(shown.At(m.width / 2 + 10, m.height / 2), Red) << "the ring at the monitor's centre";
}

// The names become part of the test names, so they must be unique and hold only letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(SideBySide, TwoMonitors,
                         testing::Values(StartPlace{"PointerOnTheLeft", 300, 200, Left},
                                         StartPlace{"PointerOnTheRight", 3000, 500, Right}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace sunmirrors::testing_x
