// A screen that changes size under the running program, through RandR, each way a display
// settings tool changes it: the window follows, and the field reads the new size from the next
// frame on.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include "field/palette.h"
#include "tests/desktop/desktop_support.h"
#include "tests/xserver/child_process.h"
#include "tests/xserver/randr.h"
#include "tests/xserver/replay.h"
#include "tests/xserver/x_client.h"
#include "tests/xserver/xvfb.h"

namespace sunmirrors::testing_x {
namespace {

// Xvfb's largest screen is the one it starts with: every case starts there and is set to its
// first size before the program starts.
constexpr int LargestWidth = 1920;
constexpr int LargestHeight = 1080;

struct SizeChanges {
  const char* name;
  std::pair<int, int> start;
  std::vector<std::pair<int, int>> later;
};

void PrintTo(const SizeChanges& c, std::ostream* out) {
  *out << c.name;
}

struct Way {
  const char* name;
  RandR::Way way;
};

void PrintTo(const Way& w, std::ostream* out) {
  *out << w.name;
}

// A place near the far corner: beyond the old screen when it grows (1800, 900 on 1920 x 1080).
Move FarCorner(int width, int height) {
  return {width - 120, height - 180};
}

class ScreenChange : public testing::TestWithParam<std::tuple<SizeChanges, Way>> {};

TEST_P(ScreenChange, TheWindowFollowsAndFramesUseTheNewSize) {
  const auto& [c, way] = GetParam();
  Xvfb xvfb(LargestWidth, LargestHeight);
  RandR randr(xvfb.Display());
  const auto [start_width, start_height] = c.start;
  if (c.start != std::pair{LargestWidth, LargestHeight}) {
    randr.SetScreenSize(start_width, start_height);
  }
  XClient x(xvfb.Display());
  x.MoveTo(ParkX, ParkY);
  x.Sync();
  ChildProcess program(SUNMIRRORS_PROGRAM, {}, ProgramOnX(xvfb.Display()));
  const auto window = x.WaitForWindow(program.Pid(), seconds(10));
  ASSERT_TRUE(window.has_value()) << program.Stderr();
  const Image black = Filled(start_width, start_height, Black);
  ASSERT_EQ(x.WaitForScreen([&](const Image& s) { return s == black; }, seconds(10)), black)
      << "never black at the start size";

  std::vector<Step> steps{Move{start_width * 7 / 10, start_height * 3 / 20}};
  SendMoves(x, 0, 0, steps);
  Image expected = Replay(start_width, start_height, steps);
  Image shown = x.WaitForScreen([&](const Image& s) { return s == expected; }, seconds(10));
  ASSERT_EQ(shown, expected) << "before any change: " << Difference(shown, expected);

  for (const auto& [width, height] : c.later) {
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    randr.SetScreenSize(width, height, way.way);
    steps.emplace_back(NewScreen{width, height});
    const auto covers = [&, w = width, h = height] {
      const WindowGeometry g = x.Geometry(*window);
      return g.x == 0 && g.y == 0 && g.width == w && g.height == h;
    };
    const auto deadline = std::chrono::steady_clock::now() + seconds(10);
    while (!covers() && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(milliseconds(5));
    }
    const WindowGeometry g = x.Geometry(*window);
    EXPECT_TRUE(covers()) << "at " << size << " the window stays " << g.width << "x" << g.height
                          << "+" << g.x << "+" << g.y;

    // Each run of moves ends well inside every later size, so that no later change has to
    // bring the pointer back onto the screen (which would be a real move of its own).
    const std::vector<Step> moves{FarCorner(width, height), Move{width / 3, height / 5}};
    SendMoves(x, 0, 0, moves);
    steps.insert(steps.end(), moves.begin(), moves.end());
    expected = Replay(start_width, start_height, steps);
    shown = x.WaitForScreen([&](const Image& s) { return s == expected; }, seconds(10));
    EXPECT_EQ(shown, expected) << "at " << size << ": " << Difference(shown, expected);
    if (shown.width == width && shown.height == height) {
      EXPECT_EQ(shown.At(width / 2 + 10, height / 2), Red) << "the ring at the centre of " << size;
    }
  }
  EXPECT_TRUE(program.Running()) << program.Stderr();
}

INSTANTIATE_TEST_SUITE_P(
    RandR, ScreenChange,
    testing::Combine(
        testing::Values(SizeChanges{"ShrinksTo1600x1000Then1280x1024",
                                    {1920, 1080},
                                    {{1600, 1000}, {1280, 1024}}},
                        SizeChanges{"GrowsFrom1024x768To1920x1080", {1024, 768}, {{1920, 1080}}}),
        testing::Values(Way{"InOneRequest", RandR::Way::OneRequest},
                        Way{"CrtcThenScreenUnheld", RandR::Way::OneByOne},
                        Way{"ByXrandr", RandR::Way::Xrandr})),
    [](const auto& info) {
      return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
    });

}  // namespace
}  // namespace sunmirrors::testing_x
