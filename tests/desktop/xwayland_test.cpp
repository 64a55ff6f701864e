// The program as an X client of weston's Xwayland, with the pointer resting over weston's output:
// the window must not draw until the pointer really moves.
#include <gtest/gtest.h>

#include <memory>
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

constexpr int OutputWidth = 1024;
constexpr int OutputHeight = 768;

TEST(Xwayland, StaysBlackUnderAPointerAtRestThenAMoveDrawsTheFrame) {
  Xvfb outer(1280, 1024);
  XClient x(outer.Display());
  Weston weston(NestedIn{outer.Display(), OutputWidth, OutputHeight, true});
  const WindowGeometry output = weston.Output();
  EnterOutput(x, output, ParkX, ParkY);
  const std::vector<EnvChange> env = weston.XwaylandClientEnvironment(seconds(10));
  ChildProcess program(SUNMIRRORS_PROGRAM, {}, env);

  // Mapped on Xwayland, and covering weston's output, as weston's window manager placed it.
  XClient xwayland(weston.XwaylandDisplay(seconds(10)));
  const auto window = xwayland.WaitForWindow(program.Pid(), seconds(10));
  ASSERT_TRUE(window.has_value()) << "no window on Xwayland: " << program.Stderr() << weston.Log();
  const Image black = Filled(OutputWidth, OutputHeight, Black);
  const Image first = x.WaitForScreenArea(
      output, [&](const Image& s) { return s == black; }, seconds(10));
  ASSERT_EQ(first, black) << "never black: " << Difference(first, black);
  const WindowGeometry g = xwayland.Geometry(*window);
  EXPECT_EQ(g.x, 0);
  EXPECT_EQ(g.y, 0);
  EXPECT_EQ(g.width, OutputWidth);
  EXPECT_EQ(g.height, OutputHeight);

  // Placing, mapping and raising the window under the resting pointer is no move.
  const auto changed = ChangeWithin(x, output, black, Hold);
  EXPECT_FALSE(changed.has_value()) << "drawn with no move: " << Difference(*changed, black);

  const std::vector<Step> moves{Move{700, 100}};
  SendMoves(x, output.x, output.y, moves);
  const Image expected = Replay(OutputWidth, OutputHeight, moves);
  const Image shown = x.WaitForScreenArea(
      output, [&](const Image& s) { return s == expected; }, seconds(10));
  EXPECT_EQ(shown, expected) << Difference(shown, expected);
  EXPECT_TRUE(program.Running()) << program.Stderr();
}

}  // namespace
}  // namespace sunmirrors::testing_x
