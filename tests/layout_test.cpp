/*
 * Runs LayOutField against a surface that records calls, then reads back both the field state and
 * the recording. The table checks pivots, target and fixed bearings for several screen sizes. The
 * other tests check which surface calls the layout makes and in what order, and how extreme screen
 * sizes are stored. Each case starts from a fresh FieldState, so none depends on another.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "field/field_state.h"
#include "field/layout.h"
#include "field/palette.h"
#include "tests/support/recording_surface.h"

namespace sunmirrors {
namespace {

struct LayoutCase {
  int width;
  int height;
  int target_x;
  float target_y;
  int pivot_y;
  // In degrees. At 1024x768 the target is 125 pixels across and 234 up from an outer pivot;
  // atan(234 / 125) is 61.8894, so theta_a is 180 plus that and theta_b is 360 minus it.
  double theta_a;
  double theta_b;
};

class LayoutTable : public testing::TestWithParam<LayoutCase> {};

// Each case is a screen: 1024x768.
std::string ScreenName(const testing::TestParamInfo<LayoutCase>& info) {
  return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
}

TEST_P(LayoutTable, PlacesPivotsTargetAndFixedBearings) {
  const LayoutCase& c = GetParam();
  RecordingSurface surface(c.width, c.height);
  FieldState f;
  LayOutField(f, surface);

  EXPECT_EQ(f.TWidth, c.width);
  EXPECT_EQ(f.THeight, c.height);
  EXPECT_EQ(f.MirrorSize, 50);
  EXPECT_EQ(f.XX, c.target_x);
  EXPECT_EQ(f.YY, c.target_y);
  EXPECT_EQ(f.RefMirrorX1, c.target_x);
  EXPECT_EQ(f.MirrorX2, c.target_x - 125);
  EXPECT_EQ(f.MirrorX3, c.target_x + 125);
  // All three pivots share one row, 150 pixels above the bottom edge: 768 - 150 = 618.
  for (int y : {f.RefMirrorY1, f.MirrorY2, f.MirrorY3}) {
    EXPECT_EQ(y, c.pivot_y);
  }
  // The table gives the bearings to four decimals, hence the tolerance.
  EXPECT_NEAR(f.ThetaA, c.theta_a, 1e-4);
  EXPECT_NEAR(f.ThetaB, c.theta_b, 1e-4);
  // Nothing has turned yet.
  for (double v : {f.Theta1, f.OldTheta1, f.OldX1, f.OldY1, f.Theta2, f.OldTheta2, f.OldX2, f.OldY2,
                   f.Theta3, f.OldTheta3, f.OldX3, f.OldY3}) {
    EXPECT_EQ(v, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(
    ScreenSizes, LayoutTable,
    testing::Values(LayoutCase{1024, 768, 512, 384, 618, 241.8894, 298.1106},
                    LayoutCase{1920, 1080, 960, 540, 930, 252.2287, 287.7713},
                    LayoutCase{640, 480, 320, 240, 330, 215.7539, 324.2461},
                    // Odd sizes: the centre is found by integer division.
                    LayoutCase{1023, 767, 511, 383, 617, 241.8894, 298.1106},
                    // Shorter than the layout expects: the pivots stand above the target.
                    LayoutCase{320, 240, 160, 120, 90, 166.5043, 13.4957}),
    ScreenName);

TEST(Layout, SetsTheStartUpAttributesBeforeAnythingIsDrawn) {
  RecordingSurface surface(1024, 768);
  FieldState f;
  LayOutField(f, surface);
  // Exactly four calls, none of them a figure, so the layout itself leaves the canvas as it was.
  ASSERT_EQ(surface.calls.size(), 4U);
  EXPECT_EQ(surface.calls[0].op, Call::Op::PenWidth);
  EXPECT_EQ(surface.calls[0].value, 3);
  EXPECT_EQ(surface.calls[1].op, Call::Op::ScaleMode);
  EXPECT_EQ(surface.calls[1].value, 3);
  EXPECT_EQ(surface.calls[2].op, Call::Op::Metrics);
  EXPECT_EQ(surface.calls[3].op, Call::Op::TextColour);
  EXPECT_EQ(surface.calls[3].colour, White);
}

TEST(Layout, KeepsEveryPositionInSixteenBitsAtTheExtremes) {
  struct Size {
    int width;
    int height;
    int stored_width;
    int stored_height;
  };
  // Beyond 32767 pixels a screen is taken as 32767: the 16-bit fields hold no more.
  for (const Size& s : std::vector<Size>{{1, 1, 1, 1},
                                         {32767, 32767, 32767, 32767},
                                         {40000, 70000, 32767, 32767},
                                         {0, 0, 0, 0}}) {
    RecordingSurface surface(s.width, s.height);
    FieldState f;
    LayOutField(f, surface);
    EXPECT_EQ(f.TWidth, s.stored_width);
    EXPECT_EQ(f.THeight, s.stored_height);
    // On the 1x1 screen these are -125 and 125, with the pivots at row -149: positions off the
    // screen keep their sign.
    EXPECT_EQ(f.MirrorX2, f.TWidth / 2 - 125);
    EXPECT_EQ(f.MirrorX3, f.TWidth / 2 + 125);
    EXPECT_EQ(f.RefMirrorY1, f.THeight - 150);
  }
}

}  // namespace
}  // namespace sunmirrors
