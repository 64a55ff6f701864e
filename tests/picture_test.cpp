/*
 * Draws frames through Form1 on a real canvas and checks the resulting pixels. Some checks probe
 * fixed places for a colour; others draw selected figures alone on a second canvas and compare it
 * with the program's picture. Where a later figure may cover an earlier one, the second canvas
 * tells which pixels can fairly be expected. Form_Initialize must come before Main, as it sets up
 * the field and the pen.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "field/layout.h"
#include "field/mirror_drawing.h"
#include "field/mirrors.h"
#include "field/palette.h"
#include "tests/support/canvas_pixels.h"
#include "tests/support/recording_surface.h"
#include "window/canvas/canvas_surface.h"
#include "window/form1.h"

namespace sunmirrors {
namespace {

// Form1 drawing on a 1024 x 768 canvas, as the window shows it.
class Picture : public testing::Test {
 protected:
  Picture() {
    auto owned = std::make_unique<CanvasSurface>(1024, 768, Font::Find());
    // Taken before the move below, which leaves owned empty.
    canvas_ = owned.get();
    form_ = std::make_unique<Form1>(std::move(owned));
    form_->Form_Initialize();
  }
  CanvasSurface& canvas() { return *canvas_; }
  Form1& form() { return *form_; }

 private:
  // Not owned: the canvas belongs to form_ and is valid as long as that is.
  CanvasSurface* canvas_;
  std::unique_ptr<Form1> form_;
};

struct Probe {
  const char* what;
  int x;
  int y;
  Colour colour;
};

TEST_F(Picture, AFrameDrawsRingMirrorsRaysAndMessage) {
  form().Main(700, 100, 0);
  // Places follow from the layout and the angles. The centre mirror reaches 50 pixels either way
  // from (512, 618) at 99.9738 + 90 degrees, so its first end is at (462.8, 609.3), probed at
  // (463, 609). The centre sun ray is probed halfway between pivot and sun, at (606, 359).
  const std::vector<Probe> probes = {
      {"ring at 0 degrees", 522, 384, Red},
      {"ring at 180 degrees", 502, 384, Red},
      {"ring at 270 degrees", 512, 374, Red},
      {"ring's centre stays empty", 508, 380, Black},
      {"centre mirror, first end", 463, 609, Rose},
      {"centre mirror, second end", 561, 627, Rose},
      {"centre mirror, a quarter in", 487, 614, Rose},
      {"centre mirror, three quarters in", 537, 622, Rose},
      {"left mirror, first end", 430, 643, Rose},
      {"left mirror, second end", 344, 593, Rose},
      {"left mirror, a quarter in", 365, 606, Rose},
      {"right mirror, first end", 686, 609, Rose},
      {"right mirror, second end", 588, 627, Rose},
      {"right mirror, a quarter in", 612, 623, Rose},
      {"centre sun ray", 606, 359, Green},
      {"centre target ray", 512, 430, Green},
      {"left sun ray", 543, 359, Green},
      {"left target ray", 449, 501, Green},
      {"right sun ray", 668, 359, Green},
      {"right target ray", 574, 501, Green},
      // The right mirror's first erase, from (0, 0), cuts the centre target ray until next frame.
      {"gap cut by a later erase", 512, 497, Black},
  };
  for (const Probe& p : probes) {
    EXPECT_EQ(canvas().PixelAt(p.x, p.y), p.colour) << p.what << " at " << p.x << ", " << p.y;
  }

  // The message in the strip.
  int white = 0;
  for (int y = 0; y <= 12; ++y) {
    for (int x = 0; x < 200; ++x) {
      white += static_cast<int>(canvas().PixelAt(x, y) == White);
    }
  }
  // A low bound, so that the test does not depend on the exact shapes of the glyphs.
  EXPECT_GE(white, 30);
}

// Each pivot's dot shows yellow wherever the figures drawn after it leave it. The frame's later
// figures are replayed alone to find where they land.
TEST(PivotDots, ShowYellowWhereLaterFiguresLeaveThem) {
  int uncovered = 0;
  for (const auto& [px, py] : std::vector<std::pair<float, float>>{
           {700, 100}, {100, 100}, {900, 700}, {300, 650}, {512, 50}, {60, 600}, {1000, 400}}) {
    // A new canvas for each position, so that no earlier frame's figures are mistaken for this
    // one's.
    auto owned = std::make_unique<CanvasSurface>(1024, 768, Font::Find());
    CanvasSurface& canvas = *owned;
    Form1 form(std::move(owned));
    form.Form_Initialize();
    form.Main(px, py, 0);

    RecordingSurface recorder(1024, 768);
    FieldState field;
    LayOutField(field, recorder);
    // Drops the layout's own calls and leaves just the figures of the frame.
    recorder.calls.clear();
    Mirror1(field, recorder, px, py);
    Mirror2(field, recorder, px, py);
    Mirror3(field, recorder, px, py);
    for (std::size_t i = 0; i < recorder.calls.size(); ++i) {
      const Call& dot = recorder.calls[i];
      if (dot.op != Call::Op::Point || dot.colour != Yellow) {
        continue;
      }
      // Starts black and receives only what comes after this dot.
      CanvasSurface later(1024, 768, Font::Find());
      later.SetPenWidth(3);
      for (std::size_t k = i + 1; k < recorder.calls.size(); ++k) {
        // Replayed with White, so that erases in black leave a mark too and black here means no
        // later figure reached the pixel.
        Replay(recorder.calls[k], later, White);
      }
      const auto x = static_cast<int>(dot.x1);
      const auto y = static_cast<int>(dot.y1);
      // The 3-pixel pen makes the dot a square reaching one pixel either side of the pivot.
      for (int dx = -1; dx <= 1; ++dx) {
        for (int dy = -1; dy <= 1; ++dy) {
          if (later.PixelAt(x + dx, y + dy) == Black) {
            EXPECT_EQ(canvas.PixelAt(x + dx, y + dy), Yellow)
                << "pivot " << x << ", " << y << ", sun at " << px << ", " << py;
            ++uncovered;
          }
        }
      }
    }
  }
  // Without this the test would pass even if no dot were ever recorded or every one were covered.
  EXPECT_GT(uncovered, 0) << "no position left any part of a pivot's dot uncovered";
}

TEST_F(Picture, ATurnLeavesNoRoseOfTheEarlierMirrors) {
  form().Main(700, 100, 0);
  form().Main(200, 300, 0);
  // Where the current mirrors alone would be drawn.
  CanvasSurface current(1024, 768, Font::Find());
  // The same pen as the layout sets; a thinner one would make good pixels look stale.
  current.SetPenWidth(3);
  const FieldState& f = form().Field();
  DrawMirror(current, f.MirrorSize, f.RefMirrorX1, f.RefMirrorY1, f.Theta1, Rose);
  DrawMirror(current, f.MirrorSize, f.MirrorX2, f.MirrorY2, f.Theta2, Rose);
  DrawMirror(current, f.MirrorSize, f.MirrorX3, f.MirrorY3, f.Theta3, Rose);
  const PixelSet now = PixelsOf(current, Rose);

  const PixelSet rose = PixelsOf(canvas(), Rose);
  // Three mirrors about 100 pixels long under a 3-pixel pen come to roughly 900 pixels, less what
  // rays cover. The bound keeps the loop below from passing on an almost empty picture.
  EXPECT_GT(rose.size(), 600U);
  // Checked one way only: rays drawn across a mirror may hide some of its pixels, but rose outside
  // the current mirrors must be left from the earlier frame.
  for (const auto& p : rose) {
    EXPECT_TRUE(now.contains(p)) << "stale mirror pixel at " << p.first << ", " << p.second;
  }
}

TEST_F(Picture, NothingShowsBeforeTheFirstFrame) {
  // The fixture has already run Form_Initialize, so this also shows that setting up draws nothing.
  EXPECT_TRUE(PixelsNotOf(canvas(), Black).empty());
}

}  // namespace
}  // namespace sunmirrors
