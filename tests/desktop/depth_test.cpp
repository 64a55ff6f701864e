// X servers of a depth the window cannot be given pixels in: refused at the start, in one line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/desktop/desktop_support.h"
#include "tests/xserver/child_process.h"
#include "tests/xserver/xvfb.h"

namespace sunmirrors::testing_x {
namespace {

// Colour-map indices (8) and 10 bits a colour (30): neither the canvas's layout nor one SDL's
// window surface has.
class UnshownDepth : public testing::TestWithParam<int> {};

TEST_P(UnshownDepth, IsRefusedInOneLineBeforeTheWindowShows) {
  const int depth = GetParam();
  Xvfb xvfb(640, 480, {}, depth);
  ChildProcess program(SUNMIRRORS_PROGRAM, {}, ProgramOnX(xvfb.Display()));
  ExpectEnds(program, 1, Budget(5000), "depth " + std::to_string(depth));
  const std::string said = program.Stderr();
  EXPECT_EQ(Lines(said), 1) << said;
  const std::string expected =
      "sunmirrors: the display's depth " + std::to_string(depth) + " cannot be shown: ";
  EXPECT_EQ(said.rfind(expected, 0), 0U) << said;
}

INSTANTIATE_TEST_SUITE_P(Xvfb, UnshownDepth, testing::Values(8, 30),
                         [](const auto& info) { return "Depth" + std::to_string(info.param); });

}  // namespace
}  // namespace sunmirrors::testing_x
