#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "field/palette.h"
#include "tests/support/expect_calls.h"
#include "tests/support/recording_surface.h"
#include "window/form1.h"

namespace sunmirrors {
namespace {

// A Form1 drawing on a recording surface, laid out on a screen of the given size.
struct RecordedForm {
  RecordedForm(int width, int height) {
    auto owned = std::make_unique<RecordingSurface>(width, height);
    surface = owned.get();
    form = std::make_unique<Form1>(std::move(owned));
    form->Form_Initialize();
    surface->calls.clear();
  }
  RecordingSurface* surface;
  std::unique_ptr<Form1> form;
};

// The 37 ring points lie every 10 degrees on a circle of radius 10 around (512, 384).
void ExpectRing(const std::vector<Call>& calls, std::size_t first) {
  ASSERT_GE(calls.size(), first + 37);
  for (std::size_t k = 0; k < 37; ++k) {
    const Call& c = calls[first + k];
    ASSERT_EQ(c.op, Call::Op::Point) << k;
    EXPECT_EQ(c.colour, Red);
    const double angle = std::atan2(c.y1 - 384.0, c.x1 - 512.0) * 180 / 3.14159265358979;
    EXPECT_NEAR(std::hypot(c.x1 - 512.0, c.y1 - 384.0), 10, 1e-4) << k;
    EXPECT_NEAR(std::remainder(angle - 10.0 * static_cast<double>(k), 360), 0, 1e-3) << k;
  }
}

TEST(Frame, FirstFrameErasesFromTheZeroStateThenDrawsEverything) {
  RecordedForm r(1024, 768);
  r.form->Main(700, 100, 0);
  std::vector<Call>& calls = r.surface->calls;

  ExpectRing(calls, 3);
  // Take the ring out, leaving every other call in order.
  std::vector<Call> rest(calls.begin(), calls.begin() + 3);
  rest.insert(rest.end(), calls.begin() + 40, calls.end());

  const std::vector<Call> expected = {
      BoxCall(0, 0, 1023, 12, Black),
      // Centre mirror: the zero state's mirror (vertical) and ray from (0, 0) are drawn black.
      SegmentCall(512, 668, 512, 568, Black),
      SegmentCall(0, 0, 512, 618, Black),
      // (ring)
      PointCall(512, 618, Yellow),
      SegmentCall(462.756F, 609.340F, 561.244F, 626.660F, Rose),
      SegmentCall(700, 100, 512, 618, Green),
      SegmentCall(512, 384, 512, 618, Green),
      // Left mirror reads the screen size first.
      OpCall(Call::Op::Metrics),
      SegmentCall(387, 668, 387, 568, Black),
      SegmentCall(0, 0, 387, 618, Black),
      PointCall(387, 618, Yellow),
      SegmentCall(430.463F, 642.717F, 343.537F, 593.283F, Rose),
      SegmentCall(700, 100, 387, 618, Green),
      SegmentCall(512, 384, 387, 618, Green),
      // Right mirror.
      OpCall(Call::Op::Metrics),
      SegmentCall(637, 668, 637, 568, Black),
      SegmentCall(0, 0, 637, 618, Black),
      PointCall(637, 618, Yellow),
      SegmentCall(686.149F, 608.813F, 587.851F, 627.187F, Rose),
      SegmentCall(700, 100, 637, 618, Green),
      SegmentCall(512, 384, 637, 618, Green),
      PrintPositionCall(0, 0),
      PrintLineCall("Press Esc key to EXIT"),
      OpCall(Call::Op::Yield),
  };
  EXPECT_TRUE(CallsNear(rest, expected, 1e-3F));
}

TEST(Frame, AMoveAlongTheSameBearingErasesNothingAndKeepsTheOldPosition) {
  RecordedForm r(1024, 768);
  r.form->Main(700, 100, 0);
  // Halfway from the centre pivot to (700, 100): the same bearing from that pivot.
  r.surface->calls.clear();
  r.form->Main(606, 359, 0);
  const std::vector<Call> centre(r.surface->calls.begin() + 1, r.surface->calls.begin() + 42);
  for (std::size_t i = 0; i < 37; ++i) {
    EXPECT_EQ(centre[i].op, Call::Op::Point) << "no black erase before the ring, call " << i;
  }
  EXPECT_TRUE(CallsNear(
      std::vector<Call>(centre.begin() + 37, centre.end()),
      {PointCall(512, 618, Yellow), SegmentCall(462.756F, 609.340F, 561.244F, 626.660F, Rose),
       SegmentCall(606, 359, 512, 618, Green), SegmentCall(512, 384, 512, 618, Green)},
      1e-3F));
  EXPECT_EQ(r.form->Field().OldX1, 700);
  EXPECT_EQ(r.form->Field().OldY1, 100);

  // The next change of angle erases the ray as it was drawn at the last change, from (700, 100).
  r.surface->calls.clear();
  r.form->Main(512, 100, 0);
  EXPECT_TRUE(
      CallsNear(std::vector<Call>(r.surface->calls.begin() + 1, r.surface->calls.begin() + 3),
                {SegmentCall(462.756F, 609.340F, 561.244F, 626.660F, Black),
                 SegmentCall(700, 100, 512, 618, Black)},
                1e-3F));
}

TEST(Frame, APointerOnTheCentrePivotInTheFirstFrameErasesNothingThere) {
  RecordedForm r(1024, 768);
  r.form->Main(512, 618, 0);
  EXPECT_EQ(r.form->Field().Theta1, 0);
  EXPECT_EQ(r.surface->calls[1].op, Call::Op::Point) << "the ring follows the strip at once";
  // The side mirrors can never sit at angle 0 here, so they erase.
  std::size_t black_segments = 0;
  for (const Call& c : r.surface->calls) {
    black_segments += static_cast<std::size_t>(c.op == Call::Op::Segment && c.colour == Black);
  }
  EXPECT_EQ(black_segments, 4U);
}

TEST(Frame, ANewScreenSizeMovesTheTargetFromTheLeftMirrorOn) {
  RecordedForm r(1024, 768);
  r.surface->SetScreenSize(1280, 1024);
  r.form->Main(700, 100, 0);
  const std::vector<Call>& calls = r.surface->calls;
  // This frame's ring and centre target ray still use the size read at start.
  EXPECT_NEAR(calls[3].x1, 522, 1e-4);
  EXPECT_NEAR(calls[3].y1, 384, 1e-4);
  EXPECT_TRUE(CallsNear({calls[43]}, {SegmentCall(512, 384, 512, 618, Green)}, 1e-4F));
  // The side mirrors aim their target rays at the new centre; the pivots stay.
  EXPECT_TRUE(CallsNear({calls[50]}, {SegmentCall(640, 512, 387, 618, Green)}, 1e-4F));
  EXPECT_TRUE(CallsNear({calls[57]}, {SegmentCall(640, 512, 637, 618, Green)}, 1e-4F));
  // The next frame's ring moves as well.
  r.surface->calls.clear();
  r.form->Main(701, 100, 0);
  const auto ring_start = static_cast<std::size_t>(
      std::find_if(calls.begin(), calls.end(),
                   [](const Call& c) { return c.op == Call::Op::Point && c.colour == Red; }) -
      calls.begin());
  EXPECT_NEAR(calls[ring_start].x1, 650, 1e-4);
  EXPECT_NEAR(calls[ring_start].y1, 512, 1e-4);
}

TEST(Form1Handlers, MovesAndPressesEachDrawOneFrame) {
  RecordedForm moved(1024, 768);
  moved.form->Form_MouseMove(0, 0, 700, 100);
  RecordedForm pressed(1024, 768);
  pressed.form->Form_MouseDown(1, 0, 700, 100);
  RecordedForm framed(1024, 768);
  framed.form->Main(700, 100, 0);
  EXPECT_TRUE(CallsNear(moved.surface->calls, framed.surface->calls, 0));
  EXPECT_TRUE(CallsNear(pressed.surface->calls, framed.surface->calls, 0));
}

TEST(Form1Handlers, OnlyEscEnds) {
  RecordedForm r(1024, 768);
  for (const std::int16_t key :
       std::initializer_list<std::int16_t>{0, 13, 26, 28, 32, 65, 97, 127, 255, -27}) {
    r.form->Form_KeyPress(key);
  }
  EXPECT_TRUE(r.surface->calls.empty()) << "a key other than Esc did something";
  r.form->Form_KeyPress(27);
  EXPECT_TRUE(CallsNear(r.surface->calls, {OpCall(Call::Op::End)}, 0));
}

}  // namespace
}  // namespace sunmirrors
