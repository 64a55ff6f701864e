// The program on a high-density Wayland output: weston nested in Xvfb at output scale 2, so its
// 640x360 logical pixels are a 1280x720 output window. XTest moves on the outer server drive
// weston's pointer, two outer pixels to a logical one, and the output is read back there.
#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "field/palette.h"
#include "tests/desktop/desktop_support.h"
#include "tests/desktop/nested_wayland.h"
#include "tests/hidpi/blocks.h"
#include "tests/hidpi/scaled_replay.h"
#include "tests/xserver/child_process.h"
#include "tests/xserver/program_stderr.h"
#include "tests/xserver/weston.h"
#include "tests/xserver/x_client.h"
#include "tests/xserver/xvfb.h"

namespace sunmirrors::testing_x {
namespace {

constexpr int LogicalWidth = 640;
constexpr int LogicalHeight = 360;
constexpr int OutputScale = 2;
constexpr int DeviceWidth = LogicalWidth * OutputScale;
constexpr int DeviceHeight = LogicalHeight * OutputScale;
// The status strip holds the printed line, drawn from a font of the device size: its glyphs are
// not blocks of the smaller font's, so its rows are left out of the block comparison.
constexpr int StripRows = 13;

// The program on weston's output at scale 2.
class ScaledSession : public NestedWayland {
 public:
  explicit ScaledSession(const std::vector<EnvChange>& extra_env = {})
      : NestedWayland(DeviceWidth + 320, DeviceHeight + 280,
                      {"", LogicalWidth, LogicalHeight, false, OutputScale}, OutputScale * ParkX,
                      OutputScale * ParkY, extra_env) {}

  // Moves the outer pointer to these pixels of the output window, in device pixels; returns
  // what the output showed once it equals `expected`, or after ten seconds.
  Image MoveThrough(const std::vector<Move>& device_places, const Image& expected) {
    for (const Move& place : device_places) {
      x().MoveTo(output().x + place.x, output().y + place.y);
    }
    x().Sync();
    return WaitForOutput(expected);
  }
};

TEST(HighDensityWayland, FillsTheOutputAndStaysBlackUntilTheFirstMove) {
  ScaledSession s;
  ASSERT_TRUE(s.WaitUntilReady()) << "the desktop was never covered: " << s.Stderr();
  ASSERT_EQ(s.output().width, DeviceWidth);
  const Image black = Filled(DeviceWidth, DeviceHeight, Black);
  const auto changed = ChangeWithin(s.x(), s.output(), black, Hold);
  EXPECT_FALSE(changed.has_value()) << "drawn with no move: " << Difference(*changed, black);
  EXPECT_TRUE(s.program().Running()) << s.Stderr();
}

// Esc right after start, with no click, and after a frame: the renderer goes with the window.
struct EndCase {
  const char* name;
  bool move_first;
};

void PrintTo(const EndCase& c, std::ostream* out) {
  *out << c.name;
}

class HighDensityEnds : public testing::TestWithParam<EndCase> {};

TEST_P(HighDensityEnds, OnEscWithStatusZero) {
  ScaledSession s;
  ASSERT_TRUE(s.WaitUntilReady()) << "the desktop was never covered: " << s.Stderr();
  const SystemSdl sdl = SdlOf(MappedFiles(s.program().Pid()));
  if (GetParam().move_first) {
    const Image expected = ScaledReplay(LogicalWidth, LogicalHeight, OutputScale, {{350, 50}});
    const Image shown = s.MoveThrough({{700, 100}}, expected);
    ASSERT_EQ(shown, expected) << Difference(shown, expected);
  }
  s.x().TapKey(XK_Escape);
  s.x().Sync();
  ExpectEnds(s.program(), 0, Budget(1000), GetParam().name);
  EXPECT_EQ(SaidByTheProgram(sdl, s.program().Stderr()), "");
}

INSTANTIATE_TEST_SUITE_P(Endings, HighDensityEnds,
                         testing::Values(EndCase{"RightAfterStart", false},
                                         EndCase{"AfterAFrame", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Places on the output window in device pixels. weston hands the client logical positions, half
// of them, and SDL takes the whole logical pixel below: an odd device pixel is the one before it.
struct ScaledMoveCase {
  const char* name;
  std::vector<Move> device_places;
};

void PrintTo(const ScaledMoveCase& c, std::ostream* out) {
  *out << c.name;
}

std::vector<Move> LogicalPlaces(const std::vector<Move>& device_places) {
  std::vector<Move> logical;
  logical.reserve(device_places.size());
  for (const Move& place : device_places) {
    logical.push_back({place.x / OutputScale, place.y / OutputScale});
  }
  return logical;
}

class HighDensityMoves : public testing::TestWithParam<ScaledMoveCase> {};

TEST_P(HighDensityMoves, DrawTheScaledCanvasPixelForPixelAndBlocksOfTheUnscaledPicture) {
  ScaledSession s;
  ASSERT_TRUE(s.WaitUntilReady()) << "the desktop was never covered: " << s.Stderr();
  const std::vector<Move> logical = LogicalPlaces(GetParam().device_places);
  const Image expected = ScaledReplay(LogicalWidth, LogicalHeight, OutputScale, logical);
  const Image shown = s.MoveThrough(GetParam().device_places, expected);
  ASSERT_EQ(shown, expected) << Difference(shown, expected) << "\n" << s.Stderr();
  // The figure keeps the size and place it has on an unscaled 640x360 screen.
  const EdgedPicture unscaled = EdgedReplay(LogicalWidth, LogicalHeight, logical);
  const BlockComparison blocks = CompareBlocks(unscaled, shown, OutputScale, 0, StripRows);
  EXPECT_EQ(blocks.disagreeing, 0) << blocks.first;
  EXPECT_GT(blocks.compared_inked, 20) << "too little of the figures compared";
  // Read off the screen itself: the ring at the output's centre, ten logical pixels right.
  EXPECT_EQ(shown.At(OutputScale * (LogicalWidth / 2 + 10), OutputScale * (LogicalHeight / 2)), Red)
      << "target ring";
}

INSTANTIATE_TEST_SUITE_P(
    Frames, HighDensityMoves,
    testing::Values(ScaledMoveCase{"OneMove", {Move{700, 100}}},
                    ScaledMoveCase{"SeveralMoves",
                                   {Move{700, 100}, Move{200, 300}, Move{900, 650}, Move{512, 40}}},
                    ScaledMoveCase{"OddDevicePixels", {Move{701, 101}}},
                    // The output's far corner: device pixel 1279 is logical pixel 639.
                    ScaledMoveCase{"ToTheLastPixel", {Move{DeviceWidth - 1, DeviceHeight - 1}}}),
    [](const auto& info) { return std::string(info.param.name); });

// Shown through shared memory, the window needs no EGL: with no EGL driver to be had (glvnd finds
// no vendor library) a move draws the same frame, and no EGL library is ever loaded.
TEST(HighDensityWithoutEgl, DrawsTheScaledCanvasAndLoadsNoEgl) {
  ScaledSession s(
      std::vector<EnvChange>{{"__EGL_VENDOR_LIBRARY_FILENAMES", "/nonexistent/egl.json"}});
  ASSERT_TRUE(s.WaitUntilReady()) << "the desktop was never covered: " << s.Stderr();
  const Image expected = ScaledReplay(LogicalWidth, LogicalHeight, OutputScale, {{350, 50}});
  const Image shown = s.MoveThrough({{700, 100}}, expected);
  ASSERT_EQ(shown, expected) << Difference(shown, expected) << "\n" << s.Stderr();
  for (const std::string& file : MappedFiles(s.program().Pid())) {
    EXPECT_EQ(file.find("libEGL"), std::string::npos) << file;
  }
}

}  // namespace
}  // namespace sunmirrors::testing_x
