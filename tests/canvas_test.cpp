/*
 * Each test draws on a small canvas from MakeCanvas and checks the pixels it reads back, or what
 * the canvas reports about itself. Where the right picture is hard to write down, the same drawing
 * is made by two routes and the results are compared, so those tests fix agreement and not an
 * absolute picture. Other tests name exact rows, columns and counts, which rest on the pen being
 * three pixels wide. Figures are handed around as functions, so one drawing can be repeated in
 * another colour or on another canvas.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "field/palette.h"
#include "tests/support/canvas_pixels.h"
#include "window/canvas/canvas_surface.h"

namespace sunmirrors {
namespace {

// The pen width set here is what the tests' numbers count on: a level segment at row 20 fills rows
// 19 to 21, and a point fills nine pixels. Changing it breaks those expectations.
std::unique_ptr<CanvasSurface> MakeCanvas(int width, int height) {
  auto canvas = std::make_unique<CanvasSurface>(width, height, Font::Find());
  canvas->SetPenWidth(3);
  return canvas;
}

// The colour is left to the caller, so the very same geometry can be drawn first in Rose and then
// in Black.
struct Figure {
  std::string what;
  std::function<void(Surface&, Colour)> draw;
};

std::vector<Figure> Figures() {
  // Far beyond what an int can hold, so a segment from there has to be cut to the canvas before
  // its coordinates can become pixel numbers.
  constexpr float Far = 1e30F;
  const float inf = std::numeric_limits<float>::infinity();
  auto segment = [](float x1, float y1, float x2, float y2) {
    // The end points are captured by value because the returned function outlives this call's
    // parameters.
    return [=](Surface& s, Colour c) { s.Segment(x1, y1, x2, y2, c); };
  };
  // Besides plain slopes, the list holds the awkward input: fractional ends, a segment of no
  // length, ends outside the canvas, an infinite coordinate, and a box given from its bottom right
  // corner to its top left one. A figure that leaves no pixel still tests something: its footprint
  // is empty, so the green background must stay whole.
  return {
      {"level", segment(10, 20, 150, 20)},
      {"upright", segment(40, 5, 40, 110)},
      {"shallow, fractional", segment(12.3F, 80.7F, 187.6F, 101.2F)},
      {"steep, backwards", segment(160.4F, 115.9F, 141.1F, 3.3F)},
      {"diagonal", segment(0, 0, 119, 119)},
      {"no length", segment(77.5F, 60.2F, 77.5F, 60.2F)},
      {"from far off", segment(-Far, Far, 100, 60)},
      {"across and beyond", segment(-500, -300, 700, 500)},
      {"wholly outside", segment(-50, -50, -10, -90)},
      {"not finite", segment(inf, 10, 20, 30)},
      {"point", [](Surface& s, Colour c) { s.Point(100.4F, 50.6F, c); }},
      {"point at a corner", [](Surface& s, Colour c) { s.Point(0, 0, c); }},
      {"box", [](Surface& s, Colour c) { s.Box(30, 40, 5, 10, c); }},
  };
}

TEST(CanvasErase, DrawingAFigureAgainInBlackCoversExactlyItsPixels) {
  for (const Figure& figure : Figures()) {
    // Where the figure lands on an empty canvas.
    const auto alone_owner = MakeCanvas(200, 120);
    CanvasSurface& alone = *alone_owner;
    figure.draw(alone, Rose);
    // A new canvas is black, so whatever is not black now was painted by the figure.
    const PixelSet footprint = PixelsNotOf(alone, Black);

    // Over a busy background, the black copy must clear the footprint and touch nothing else.
    const auto busy_owner = MakeCanvas(200, 120);
    CanvasSurface& busy = *busy_owner;
    // Bands three pixels thick start every four rows, which leaves both green and black under a
    // figure. Each falls seven rows on its way across, so the edges of the bands shift from column
    // to column, and the last one, from row 116 to 123, runs off the bottom.
    for (int y = 0; y < 120; y += 4) {
      busy.Segment(0, static_cast<float>(y), 199, static_cast<float>(y) + 7, Green);
    }
    // Taken before the figure is drawn, since afterwards the green under it is gone.
    const PixelSet green_before = PixelsOf(busy, Green);
    figure.draw(busy, Rose);
    figure.draw(busy, Black);
    for (const auto& p : footprint) {
      EXPECT_EQ(busy.PixelAt(p.first, p.second), Black) << figure.what;
    }
    PixelSet expected_green;
    for (const auto& p : green_before) {
      if (!footprint.contains(p)) {
        expected_green.insert(p);
      }
    }
    // Equality checks both directions: green left inside the footprint fails, and so does green
    // lost outside it.
    EXPECT_EQ(PixelsOf(busy, Green), expected_green) << figure.what;
  }
}

// Points are filled together, later: what is drawn after them must still land over them.
TEST(CanvasOrder, EachFigureCoversWhatWasDrawnBeforeIt) {
  struct Case {
    const char* what;
    std::function<void(Surface&)> draw;
    Colour seen;  // at (50, 50)
  };
  const std::vector<Case> cases = {
      {"point, then a segment over it",
       [](Surface& s) {
         s.Point(50, 50, Red);
         s.Segment(20, 50, 80, 50, Green);
       },
       Green},
      {"segment, then a point on it",
       [](Surface& s) {
         s.Segment(20, 50, 80, 50, Green);
         s.Point(50, 50, Yellow);
       },
       Yellow},
      {"point, then one of another colour at the same place",
       [](Surface& s) {
         s.Point(50, 50, Red);
         s.Point(50, 50, Yellow);
       },
       Yellow},
      {"point, then one of another colour elsewhere",
       [](Surface& s) {
         // The second point lies away from (50, 50), so the first must keep its own colour even
         // though another colour was asked for before the pixels are read.
         s.Point(50, 50, Red);
         s.Point(20, 20, Yellow);
       },
       Red},
      {"point, then the same place again in its colour after another",
       [](Surface& s) {
         // Grouping points by colour alone would fail here: both yellows would be filled first and
         // the red after them, leaving red on top.
         s.Point(50, 50, Yellow);
         s.Point(50, 50, Red);
         s.Point(50, 50, Yellow);
       },
       Yellow},
      {"point, then a box over it",
       [](Surface& s) {
         s.Point(50, 50, Red);
         s.Box(40, 40, 60, 60, Black);
       },
       Black},
  };
  for (const Case& c : cases) {
    // A new canvas for each case, so no point still waiting from one case can reach the next.
    const auto canvas = MakeCanvas(100, 100);
    c.draw(*canvas);
    EXPECT_EQ(canvas->PixelAt(50, 50), c.seen) << c.what;
  }
}

// Pixels come row by row, so (x, y) is at y * Width() + x. The size is not part of the result;
// compare only canvases of the same width and height.
std::vector<Colour> AllPixels(CanvasSurface& canvas) {
  std::vector<Colour> all;
  for (int y = 0; y < canvas.Height(); ++y) {
    for (int x = 0; x < canvas.Width(); ++x) {
      all.push_back(canvas.PixelAt(x, y));
    }
  }
  return all;
}

// Text printed where a black box has just been drawn is copied ready-blended: it must give the
// very pixels that blending it there gives, and anything drawn there since must stop the copy.
TEST(CanvasText, PrintingOverAJustClearedBoxGivesThePixelsBlendingGives) {
  struct Case {
    const char* what;
    bool through_text;  // a green segment crosses the text before it is printed
  };
  for (const Case c : {Case{"over the cleared box alone", false},
                       Case{"over a segment drawn across the cleared box", true}}) {
    auto print = [&](bool box_first) {
      auto canvas = MakeCanvas(300, 20);
      canvas->SetTextColour(White);
      if (box_first) {
        canvas->Box(0, 0, 299, 19, Black);
      }
      if (c.through_text) {
        // Drawn after the box and before the text, it covers rows 5 to 7, so the background there
        // is no longer plain black and a copy blended on black would wipe out the green.
        canvas->Segment(0, 6, 299, 6, Green);
      }
      canvas->SetPrintPosition(0, 0);
      canvas->PrintLine("Press Esc key to EXIT");
      return canvas;
    };
    // A new canvas is black without a box: the text is blended onto it.
    const auto blended = print(false);
    const auto shortcut = print(true);
    EXPECT_EQ(AllPixels(*shortcut), AllPixels(*blended)) << c.what;
    // Two blank canvases would also be equal; this makes sure that text was printed at all.
    EXPECT_GT(PixelsOf(*shortcut, White).size(), 30U) << c.what;
    if (c.through_text) {
      EXPECT_GT(PixelsOf(*shortcut, Green).size(), 100U) << "between the letters";
    }
  }
}

// Every frame clears the message strip and prints the same line on it again, which may be left
// undone where it would change no pixel: whatever comes between, the pixels must be those of
// drawing each step as it comes.
TEST(CanvasStrip, ClearingAndPrintingItAgainGivesThePixelsOfDrawingEachStep) {
  using Step = std::function<void(CanvasSurface&)>;
  // Rows 0 to 12, the thirteen pixels that one line of text takes.
  const Step strip = [](CanvasSurface& s) { s.Box(0, 0, 299, 12, Black); };
  auto print_at = [](float x, const char* text, Colour colour) {
    return Step([=](CanvasSurface& s) {
      // Colour and position are set every time because both stay with the canvas, and PrintLine
      // moves the position down: without this a second print would start at row 13.
      s.SetTextColour(colour);
      s.SetPrintPosition(x, 0);
      s.PrintLine(text);
    });
  };
  const Step print = print_at(0, "Press Esc key to EXIT", White);
  const Step across = [](CanvasSurface& s) { s.Segment(0, 6, 299, 6, Green); };
  // With the three pixel pen this fills rows 15 to 17, close under the box's last row, 12, without
  // touching it.
  const Step just_below = [](CanvasSurface& s) { s.Segment(0, 16, 299, 16, Green); };
  const Step clear_of_it = [](CanvasSurface& s) { s.Segment(0, 30, 299, 30, Green); };
  const Step point_in_it = [](CanvasSurface& s) { s.Point(150, 6, Yellow); };
  const Step line_below = [](CanvasSurface& s) {
    s.SetTextColour(White);
    s.SetPrintPosition(0, 14);
    s.PrintLine("Press Esc key to EXIT");
  };
  struct Case {
    const char* what;
    std::vector<Step> steps;
  };
  // Most sequences open with a finished frame, strip and print, so that the canvas has something
  // it might skip repeating. What follows either repeats it exactly or changes one thing:
  // something drawn between, another text, place or colour, or another box.
  const std::vector<Case> cases = {
      {"the same frame twice", {strip, print, clear_of_it, strip, print}},
      {"three frames, one crossing it", {strip, print, strip, across, print, strip, print}},
      {"a segment across it between frames", {strip, print, across, strip, print}},
      {"a segment across it after the box", {strip, print, strip, across, print}},
      {"a segment along its edge after the box", {strip, print, strip, just_below, print}},
      {"a point in it after the box", {strip, print, strip, point_in_it, print}},
      {"a line printed under it after the box", {strip, print, strip, line_below, print}},
      {"the box again and no line", {strip, print, strip}},
      {"the box twice", {strip, print, strip, strip, print}},
      {"another line", {strip, print, strip, print_at(0, "Press Esc", White)}},
      {"the line further along",
       {strip, print, strip, print_at(40, "Press Esc key to EXIT", White)}},
      {"the line in another colour",
       {strip, print, strip, print_at(0, "Press Esc key to EXIT", Green)}},
      {"a smaller box first",
       {strip, print, [](CanvasSurface& s) { s.Box(0, 0, 150, 12, Black); }, strip, print}},
      {"a red box in its place",
       {strip, print, [](CanvasSurface& s) { s.Box(0, 0, 299, 12, Red); }, print}},
  };
  for (const Case& c : cases) {
    // This canvas is not read or asked for its changes until all steps are done, so anything it
    // puts off or leaves out runs over the whole sequence.
    const auto at_once = MakeCanvas(300, 40);
    const auto step_by_step = MakeCanvas(300, 40);
    for (const Step& step : c.steps) {
      step(*at_once);
      step(*step_by_step);
      // Taking what changed, as a window does, draws everything asked for so far.
      (void)step_by_step->TakeChangedTiles();
    }
    EXPECT_EQ(AllPixels(*at_once), AllPixels(*step_by_step)) << c.what;
  }
}

TEST(CanvasPen, SegmentsAreThreePixelsAcrossAndPointsAThreeByThreeSquare) {
  const auto canvas_owner = MakeCanvas(200, 120);
  CanvasSurface& canvas = *canvas_owner;
  canvas.Segment(10, 20, 150, 20, Green);
  for (int y = 16; y <= 24; ++y) {
    // Comparing two truths checks the rows outside the band as well: 18 and 22 must not be green.
    EXPECT_EQ(canvas.PixelAt(80, y) == Green, y >= 19 && y <= 21) << "row " << y;
  }
  // The band ends with the end points' columns.
  EXPECT_EQ(canvas.PixelAt(10, 19), Green);
  EXPECT_EQ(canvas.PixelAt(150, 21), Green);
  EXPECT_NE(canvas.PixelAt(9, 20), Green);
  EXPECT_NE(canvas.PixelAt(151, 20), Green);

  canvas.Segment(100, 30, 130, 110, Rose);  // steep: three pixels in every row
  // The rows stop five short of the ends at 30 and 110, where the slanted band may be cut.
  for (int y = 35; y <= 105; ++y) {
    int across = 0;
    for (int x = 90; x < 145; ++x) {
      across += static_cast<int>(canvas.PixelAt(x, y) == Rose);
    }
    EXPECT_EQ(across, 3) << "row " << y;
  }

  // The centre goes to the nearest pixel, (60, 81), giving columns 59 to 61 and rows 80 to 82.
  // Cutting off the fraction would give rows 79 to 81.
  canvas.Point(60.4F, 80.6F, Yellow);
  PixelSet square;
  for (int x = 59; x <= 61; ++x) {
    for (int y = 80; y <= 82; ++y) {
      square.emplace(x, y);
    }
  }
  EXPECT_EQ(PixelsOf(canvas, Yellow), square);
}

TEST(CanvasBox, PaintsTheSpannedRectangleInclusively) {
  const auto canvas_owner = MakeCanvas(1100, 40);
  CanvasSurface& canvas = *canvas_owner;
  canvas.Segment(0, 6, 1099, 6, Green);
  canvas.Box(0, 0, 1023, 12, Black);
  EXPECT_EQ(canvas.PixelAt(1023, 6), Black);
  EXPECT_EQ(canvas.PixelAt(1024, 6), Green) << "right of the strip stays";
  // Both corners count, so 10 to 12 by 20 to 22 is three by three; the pen's width adds nothing
  // around it.
  canvas.Box(10, 20, 12, 22, Red);
  EXPECT_EQ(PixelsOf(canvas, Red).size(), 9U);
}

TEST(CanvasText, PrintsWhiteWithinAThirteenPixelLine) {
  const auto canvas_owner = MakeCanvas(300, 40);
  CanvasSurface& canvas = *canvas_owner;
  canvas.SetTextColour(White);
  canvas.SetPrintPosition(0, 0);
  canvas.PrintLine("Press Esc key to EXIT");
  const PixelSet lit = PixelsNotOf(canvas, Black);
  ASSERT_FALSE(lit.empty());
  EXPECT_GE(PixelsOf(canvas, White).size(), 30U) << "glyph cores are full white";
  for (const auto& p : lit) {
    EXPECT_LE(p.second, 12) << "text below the strip at x " << p.first;
    EXPECT_LT(p.first, 200) << "text runs too wide";
  }
  // The next line starts 13 pixels down.
  canvas.PrintLine("Press Esc key to EXIT");
  // The count doubles only if the second copy overlaps no lit pixel of the first and loses none.
  // No position is set between the two, so PrintLine itself must move to the next line.
  EXPECT_EQ(PixelsNotOf(canvas, Black).size(), 2 * lit.size());
}

TEST(CanvasMetrics, ReportsWholeTwipsPerPixel) {
  const auto canvas_owner = MakeCanvas(1024, 768);
  CanvasSurface& canvas = *canvas_owner;
  const ScreenMetrics m = canvas.Metrics();
  EXPECT_EQ(m.TwipsPerPixelX, 15);
  EXPECT_EQ(m.TwipsPerPixelY, 15);
  EXPECT_EQ(m.WidthTwips / m.TwipsPerPixelX, 1024);
  EXPECT_EQ(m.HeightTwips / m.TwipsPerPixelY, 768);
  // The metrics must follow the screen size given here, not the canvas's own width: 1920 * 15 is
  // 28800 twips, where the canvas alone gave 15360.
  canvas.SetScreenSize(1920, 1080);
  EXPECT_EQ(canvas.Metrics().WidthTwips, 1920 * 15);
}

TEST(CanvasChanges, TheChangedTilesCoverWhatWasDrawnAndAreThenForgotten) {
  const auto canvas_owner = MakeCanvas(400, 300);
  CanvasSurface& canvas = *canvas_owner;
  EXPECT_TRUE(canvas.TakeChangedTiles().empty());
  canvas.Segment(50, 60, 120, 200, Green);
  canvas.Point(300, 20, Red);
  const std::vector<SDL_Rect> changed = canvas.TakeChangedTiles();
  for (const auto& p : PixelsNotOf(canvas, Black)) {
    const SDL_Point pixel{p.first, p.second};
    // Only this direction is checked: each drawn pixel needs a tile, but a tile may also cover
    // pixels that did not change. SDL_PointInRect leaves out a rectangle's right and bottom edges.
    EXPECT_TRUE(std::any_of(changed.begin(), changed.end(),
                            [&](const SDL_Rect& r) { return SDL_PointInRect(&pixel, &r); }))
        << p.first << ", " << p.second;
  }
  EXPECT_TRUE(canvas.TakeChangedTiles().empty());
}

TEST(CanvasGrowth, GrowingKeepsWhatWasDrawn) {
  const auto canvas_owner = MakeCanvas(200, 100);
  CanvasSurface& canvas = *canvas_owner;
  canvas.Segment(10, 10, 190, 90, Rose);
  const PixelSet before = PixelsOf(canvas, Rose);
  // Each side grows on its own and never shrinks: asking for 150 leaves the width at 200, while
  // the height goes from 100 to 300.
  canvas.GrowTo(150, 300);
  EXPECT_EQ(canvas.Width(), 200);
  EXPECT_EQ(canvas.Height(), 300);
  EXPECT_EQ(PixelsOf(canvas, Rose), before);
  // The same count in all colours means that the added rows came up black.
  EXPECT_EQ(PixelsNotOf(canvas, Black).size(), before.size());
  canvas.Segment(10, 250, 190, 250, Green);  // drawing reaches the new part
  EXPECT_EQ(canvas.PixelAt(100, 250), Green);
}

TEST(CanvasAttributes, DrawsInPixelsOnly) {
  const auto canvas_owner = MakeCanvas(10, 10);
  CanvasSurface& canvas = *canvas_owner;
  EXPECT_NO_THROW(canvas.SetScaleMode(3));
  // Another mode must be refused aloud; if it were quietly ignored, the caller's coordinates would
  // be taken as pixels.
  EXPECT_THROW(canvas.SetScaleMode(1), std::invalid_argument);
}

}  // namespace
}  // namespace sunmirrors
