// The scaled surface without a display: the canvas's own pixels at scale 1, blocks of device
// pixels at whole scales away from the figures' edges, text from a font of the device size, and
// a new scale as a new black canvas that the next frame draws on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "field/palette.h"
#include "tests/hidpi/blocks.h"
#include "tests/hidpi/nearness.h"
#include "tests/hidpi/scaled_replay.h"
#include "window/canvas/canvas_surface.h"
#include "window/canvas/scaled_surface.h"
#include "window/form1.h"

namespace sunmirrors::testing_x {
namespace {

constexpr int FieldWidth = 200;
constexpr int FieldHeight = 120;
// The program's own status strip holds the printed line: its rows are not compared as blocks.
constexpr int StripRows = PrintLineHeight;

struct Figure {
  std::string name;
  std::function<void(Surface&)> draw;
};

std::string FigureName(const ::testing::TestParamInfo<Figure>& info) {
  return info.param.name;
}

std::vector<Figure> Figures() {
  auto segment = [](float x1, float y1, float x2, float y2) {
    return [=](Surface& s) { s.Segment(x1, y1, x2, y2, Rose); };
  };
  return {
      {"Level", segment(10, 20, 150, 20)},
      {"Upright", segment(40, 5, 40, 110)},
      {"ShallowFractional", segment(12.3F, 80.7F, 187.6F, 101.2F)},
      {"SteepBackwards", segment(160.4F, 115.9F, 141.1F, 3.3F)},
      {"FromFarOff", segment(-1e30F, 1e30F, 100, 60)},
      {"Point", [](Surface& s) { s.Point(100, 50, Yellow); }},
      {"FractionalPoint", [](Surface& s) { s.Point(100.4F, 50.6F, Yellow); }},
      {"Box", [](Surface& s) { s.Box(30, 40, 5, 10, Red); }},
      {"FractionalBox", [](Surface& s) { s.Box(30.5F, 40.2F, 5.7F, 10.4F, Red); }},
      {"Text",
       [](Surface& s) {
         s.SetTextColour(White);
         s.SetPrintPosition(20, 30);
         s.PrintLine("Press Esc key to EXIT");
       }},
  };
}

std::unique_ptr<ScaledSurface> Scaled(double scale) {
  auto surface = std::make_unique<ScaledSurface>(DevicePixels(FieldWidth, scale),
                                                 DevicePixels(FieldHeight, scale), scale,
                                                 FontAtScale(Font::Find().Path(), scale));
  surface->SetPenWidth(3);
  return surface;
}

class ScaledSurfaceFigure : public ::testing::TestWithParam<Figure> {};

// X11 draws through the scaled surface at scale 1: it must be the canvas itself.
TEST_P(ScaledSurfaceFigure, AtScaleOneIsTheCanvasItself) {
  CanvasSurface direct(FieldWidth, FieldHeight, Font::Find());
  direct.SetPenWidth(3);
  GetParam().draw(direct);
  const auto scaled = Scaled(1);
  GetParam().draw(*scaled);
  EXPECT_EQ(CanvasImage(scaled->Canvas()), CanvasImage(direct));
}

INSTANTIATE_TEST_SUITE_P(Figures, ScaledSurfaceFigure, ::testing::ValuesIn(Figures()), FigureName);

// Points and boxes at whole logical pixels: at a whole scale exactly the blocks of the scale-1
// pixels, a 3-pixel pen's square 3 x scale device pixels wide.
struct WholeFigure {
  std::string name;
  std::function<void(Surface&)> draw;
  int scale;
};

std::string WholeFigureName(const ::testing::TestParamInfo<WholeFigure>& info) {
  return info.param.name + "AtScale" + std::to_string(info.param.scale);
}

class ScaledSurfaceBlocks : public ::testing::TestWithParam<WholeFigure> {};

TEST_P(ScaledSurfaceBlocks, AreTheBlocksOfTheScaleOnePixels) {
  const int scale = GetParam().scale;
  CanvasSurface direct(FieldWidth, FieldHeight, Font::Find());
  direct.SetPenWidth(3);
  GetParam().draw(direct);
  const Image logical = CanvasImage(direct);
  const auto scaled = Scaled(scale);
  GetParam().draw(*scaled);
  const Image device = CanvasImage(scaled->Canvas());
  ASSERT_EQ(device.width, FieldWidth * scale);
  int inked = 0;
  for (int y = 0; y < device.height; ++y) {
    for (int x = 0; x < device.width; ++x) {
      ASSERT_EQ(device.At(x, y), logical.At(x / scale, y / scale))
          << "at (" << x << ", " << y << ")";
      inked += device.At(x, y) != Black ? 1 : 0;
    }
  }
  EXPECT_GT(inked, 0);
}

INSTANTIATE_TEST_SUITE_P(
    WholePixels, ScaledSurfaceBlocks,
    ::testing::Values(WholeFigure{"Point", [](Surface& s) { s.Point(100, 50, Yellow); }, 2},
                      WholeFigure{"PointAtTheCorner", [](Surface& s) { s.Point(0, 0, Yellow); }, 2},
                      WholeFigure{"Box", [](Surface& s) { s.Box(30, 40, 5, 10, Red); }, 2},
                      WholeFigure{"StatusStrip", [](Surface& s) { s.Box(0, 0, 1023, 12, White); },
                                  2},
                      WholeFigure{"Point", [](Surface& s) { s.Point(100, 50, Yellow); }, 3},
                      WholeFigure{"Box", [](Surface& s) { s.Box(30, 40, 5, 10, Red); }, 3},
                      WholeFigure{"Point", [](Surface& s) { s.Point(100, 50, Yellow); }, 4}),
    WholeFigureName);

// A level or upright segment's band across its middle: the pen times the scale, on the blocks
// of the scale-1 band.
struct Band {
  std::string name;
  bool level;
  int scale;
};

std::string BandName(const ::testing::TestParamInfo<Band>& info) {
  return info.param.name + "AtScale" + std::to_string(info.param.scale);
}

class ScaledSurfaceBand : public ::testing::TestWithParam<Band> {};

TEST_P(ScaledSurfaceBand, IsThePenTimesTheScaleOnTheScaleOneBlocks) {
  const Band& band = GetParam();
  const auto scaled = Scaled(band.scale);
  if (band.level) {
    scaled->Segment(10, 20, 150, 20, Rose);
  } else {
    scaled->Segment(20, 5, 20, 110, Rose);
  }
  const Image device = CanvasImage(scaled->Canvas());
  // Across the middle of logical pixel 60 along the segment.
  const int along = 60 * band.scale;
  std::vector<int> covered;
  for (int across = 0; across < (band.level ? device.height : device.width); ++across) {
    const Colour c = band.level ? device.At(along, across) : device.At(across, along);
    if (c == Rose) {
      covered.push_back(across);
    }
  }
  ASSERT_EQ(covered.size(), static_cast<std::size_t>(3 * band.scale));
  EXPECT_EQ(covered.front(), 19 * band.scale) << "the band starts at the block of pixel 19";
  EXPECT_EQ(covered.back(), 22 * band.scale - 1) << "and ends with that of pixel 21";
}

INSTANTIATE_TEST_SUITE_P(Bands, ScaledSurfaceBand,
                         ::testing::Values(Band{"Level", true, 2}, Band{"Upright", false, 2},
                                           Band{"Level", true, 3}, Band{"Upright", false, 3}),
                         BandName);

// At a fractional scale there are no blocks: a logical pixel is one or two device pixels. The pen
// is the nearest whole width and the band sits at its place times the scale.
TEST(ScaledSurfaceFractional, RoundsThePenAndKeepsThePlace) {
  const auto scaled = Scaled(1.5);
  scaled->Segment(10, 20, 150, 20, Rose);
  const Image device = CanvasImage(scaled->Canvas());
  std::vector<int> covered;
  for (int y = 0; y < device.height; ++y) {
    if (device.At(90, y) == Rose) {
      covered.push_back(y);
    }
  }
  ASSERT_EQ(covered.size(), 5U) << "4.5 device pixels, rounded";
  EXPECT_EQ(covered.front(), 30 - 2);
  EXPECT_EQ(covered.back(), 30 + 2);
  EXPECT_EQ(FontAtScale(Font::Find().Path(), 1.5).LineHeight() <= 20, true);
}

// The height in rows of everything not black.
int InkHeight(const Image& image) {
  int top = image.height;
  int bottom = -1;
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      if (image.At(x, y) != Black) {
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
    }
  }
  return bottom - top + 1;
}

// A 13-pixel font would print at half the size; an enlarged one would be blurred blocks.
TEST(ScaledSurfaceText, IsPrintedInAFontOfTheDeviceSize) {
  const auto one = Scaled(1);
  const auto two = Scaled(2);
  for (Surface* s : {static_cast<Surface*>(one.get()), static_cast<Surface*>(two.get())}) {
    s->SetTextColour(White);
    s->SetPrintPosition(0, 0);
    s->PrintLine("Press Esc key to EXIT");
  }
  const int logical_ink = InkHeight(CanvasImage(one->Canvas()));
  const int device_ink = InkHeight(CanvasImage(two->Canvas()));
  ASSERT_GT(logical_ink, 4);
  EXPECT_NEAR(device_ink, 2 * logical_ink, 2) << "ink " << logical_ink << " rows at scale 1";
  EXPECT_LE(FontAtScale(Font::Find().Path(), 2).LineHeight(), 2 * PrintLineHeight);
  EXPECT_GT(FontAtScale(Font::Find().Path(), 2).LineHeight(), PrintLineHeight + 6);
}

TEST(ScaledSurfaceText, StartsAtThePrintPositionTimesTheScale) {
  const auto two = Scaled(2);
  two->SetTextColour(White);
  two->SetPrintPosition(40, 30);
  two->PrintLine("Press Esc key to EXIT");
  const Image device = CanvasImage(two->Canvas());
  int left = device.width;
  int top = device.height;
  for (int y = 0; y < device.height; ++y) {
    for (int x = 0; x < device.width; ++x) {
      if (device.At(x, y) != Black) {
        left = std::min(left, x);
        top = std::min(top, y);
      }
    }
  }
  // The glyphs' own side bearing and ascent leave a few pixels before the ink.
  EXPECT_GE(left, 80);
  EXPECT_LE(left, 80 + 6);
  EXPECT_GE(top, 60);
  EXPECT_LE(top, 60 + 2 * PrintLineHeight);
}

TEST(ScaledSurfaceMetrics, AreTheLogicalScreen) {
  const auto two = Scaled(2);
  two->SetScreenSize(FieldWidth, FieldHeight);
  const ScreenMetrics m = two->Metrics();
  EXPECT_EQ(m.WidthTwips / m.TwipsPerPixelX, FieldWidth);
  EXPECT_EQ(m.HeightTwips / m.TwipsPerPixelY, FieldHeight);
  EXPECT_EQ(two->Canvas().Width(), 2 * FieldWidth);
}

TEST(ScaledSurfaceScale, MustBePositive) {
  for (const double scale : {0.0, -2.0}) {
    EXPECT_THROW(ScaledSurface(100, 100, scale, Font::Find()), std::invalid_argument) << scale;
  }
}

// The program's field on a 640x360 screen, at scale 1 and at a whole scale.
constexpr int ScreenWidth = 640;
constexpr int ScreenHeight = 360;

struct MoveRun {
  std::string name;
  std::vector<Move> moves;
  int scale;
};

std::string MoveRunName(const ::testing::TestParamInfo<MoveRun>& info) {
  return info.param.name + "AtScale" + std::to_string(info.param.scale);
}

class ScaledField : public ::testing::TestWithParam<MoveRun> {};

// Every figure's edge noted at scale 1: off them every block has its logical pixel's colour,
// inside figures and on the black between them.
TEST_P(ScaledField, BlocksAgreeWithTheScaleOnePictureOffTheEdges) {
  const MoveRun& run = GetParam();
  const EdgedPicture logical = EdgedReplay(ScreenWidth, ScreenHeight, run.moves);
  std::vector<Step> steps(run.moves.begin(), run.moves.end());
  ASSERT_EQ(logical.picture, Replay(ScreenWidth, ScreenHeight, steps));
  const Image device = ScaledReplay(ScreenWidth, ScreenHeight, run.scale, run.moves);
  const BlockComparison c = CompareBlocks(logical, device, run.scale, 0, StripRows);
  EXPECT_EQ(c.disagreeing, 0) << c.first;
  // Most of the screen is compared, figures' insides among it.
  EXPECT_GT(c.compared, ScreenWidth * ScreenHeight / 2);
  EXPECT_GT(c.compared_inked, 20);
}

INSTANTIATE_TEST_SUITE_P(
    Runs, ScaledField,
    ::testing::Values(MoveRun{"OneMove", {{350, 50}}, 2}, MoveRun{"OneMove", {{350, 50}}, 3},
                      MoveRun{"SeveralMoves", {{350, 50}, {100, 150}, {450, 325}, {256, 20}}, 2},
                      // Rays from the pointer and from the target nearly along each other.
                      MoveRun{"NearlyParallelRays", {{72, 288}, {386, 234}, {633, 348}}, 2},
                      MoveRun{"OverTheTarget", {{320, 180}}, 2},
                      MoveRun{"TheLastPixel", {{639, 359}}, 2},
                      MoveRun{"TheFirstPixel", {{0, 0}}, 2}),
    MoveRunName);

// The edges are no blanket: another run's picture disagrees off them.
TEST(ScaledFieldBlocks, OfAnotherRunDisagree) {
  const EdgedPicture logical = EdgedReplay(ScreenWidth, ScreenHeight, {{350, 50}});
  const Image device = ScaledReplay(ScreenWidth, ScreenHeight, 2, {{360, 60}});
  EXPECT_GT(CompareBlocks(logical, device, 2, 0, StripRows).disagreeing, 0);
}

// At a fractional scale there are no blocks: the field lies near the scale-1 picture enlarged,
// each way, in the field's colours alone (no blend of two where an edge falls inside a pixel).
// Not for rays nearly along each other: where one is erased in black along another, a sliver of
// the other can stay at one scale and not at the other, over many pixels (seen at 1.75).
struct FractionalRun {
  std::string name;
  std::vector<Move> moves;
  double scale;
};

std::string FractionalRunName(const ::testing::TestParamInfo<FractionalRun>& info) {
  return info.param.name;
}

class ScaledFieldFractional : public ::testing::TestWithParam<FractionalRun> {};

TEST_P(ScaledFieldFractional, LiesNearTheScaleOnePictureEnlargedInTheFieldsColours) {
  const FractionalRun& run = GetParam();
  const Image device = ScaledReplay(ScreenWidth, ScreenHeight, run.scale, run.moves);
  const Image enlarged = Enlarged(ScaledReplay(ScreenWidth, ScreenHeight, 1, run.moves), run.scale,
                                  device.width, device.height);
  const int below_strip = static_cast<int>(std::ceil(StripRows * run.scale));
  const Nearness near = CompareNear(device, enlarged, NearReach(run.scale), below_strip);
  EXPECT_EQ(near.unmatched, 0) << near.first;
  const std::optional<std::string> blend = FirstBlend(device, below_strip);
  EXPECT_FALSE(blend.has_value()) << *blend;
}

INSTANTIATE_TEST_SUITE_P(
    Runs, ScaledFieldFractional,
    ::testing::Values(FractionalRun{"SeveralMovesAtOneAndAQuarter",
                                    {{350, 50}, {100, 150}, {450, 325}, {256, 20}},
                                    1.25},
                      FractionalRun{"SeveralMovesAtOneAndAHalf",
                                    {{350, 50}, {100, 150}, {450, 325}, {256, 20}},
                                    1.5},
                      FractionalRun{"SeveralMovesAtOneAndThreeQuarters",
                                    {{350, 50}, {100, 150}, {450, 325}, {256, 20}},
                                    1.75},
                      FractionalRun{"TheLastPixelAtOneAndAHalf", {{639, 359}}, 1.5}),
    FractionalRunName);

// Nearness is no blanket either: another run's picture is far from it.
TEST(ScaledFieldFractionalNearness, OfAnotherRunFails) {
  const Image device = ScaledReplay(ScreenWidth, ScreenHeight, 1.5, {{360, 60}});
  const Image enlarged = Enlarged(ScaledReplay(ScreenWidth, ScreenHeight, 1, {{350, 50}}), 1.5,
                                  device.width, device.height);
  EXPECT_GT(CompareNear(device, enlarged, NearReach(1.5), 20).unmatched, 0);
}

// The runs of a change of the output's scale while the program runs.
struct ScaleChange {
  std::string name;
  double from;
  double to;
};

std::string ScaleChangeName(const ::testing::TestParamInfo<ScaleChange>& info) {
  return info.param.name;
}

class ScaledSurfaceNewScale : public ::testing::TestWithParam<ScaleChange> {};

TEST_P(ScaledSurfaceNewScale, IsABlackCanvasUntilTheNextFrameDrawsAtIt) {
  const ScaleChange& change = GetParam();
  const std::vector<Move> before{{350, 50}, {100, 150}};
  const Move after{450, 325};
  auto owned = std::make_unique<ScaledSurface>(DevicePixels(ScreenWidth, change.from),
                                               DevicePixels(ScreenHeight, change.from), change.from,
                                               FontAtScale(Font::Find().Path(), change.from));
  owned->SetScreenSize(ScreenWidth, ScreenHeight);
  ScaledSurface& surface = *owned;
  Form1 form(std::move(owned));
  form.Form_Initialize();
  for (const Move& m : before) {
    form.Main(static_cast<float>(m.x), static_cast<float>(m.y), 0);
  }
  const int width = DevicePixels(ScreenWidth, change.to);
  const int height = DevicePixels(ScreenHeight, change.to);
  surface.FitCanvas(width, height, change.to);
  EXPECT_EQ(surface.Scale(), change.to);
  // Nothing is drawn by itself.
  EXPECT_EQ(CanvasImage(surface.Canvas()), Filled(width, height, Black));
  form.Main(static_cast<float>(after.x), static_cast<float>(after.y), 0);
  std::vector<Move> all = before;
  all.push_back(after);
  const Image expected = ScaledReplay(ScreenWidth, ScreenHeight, change.to, all);
  const Image shown = CanvasImage(surface.Canvas());
  EXPECT_EQ(shown, expected) << Difference(shown, expected);
}

INSTANTIATE_TEST_SUITE_P(Changes, ScaledSurfaceNewScale,
                         ::testing::Values(ScaleChange{"OneToTwo", 1, 2},
                                           ScaleChange{"TwoToOne", 2, 1},
                                           ScaleChange{"TwoToThree", 2, 3},
                                           ScaleChange{"OneToOneAndAHalf", 1, 1.5}),
                         ScaleChangeName);

// At the same scale a larger buffer keeps the picture, as a new screen size does.
TEST(ScaledSurfaceSameScale, GrowsKeepingThePicture) {
  const auto two = Scaled(2);
  two->Point(100, 50, Yellow);
  two->FitCanvas(2 * FieldWidth + 40, 2 * FieldHeight + 20, 2);
  EXPECT_EQ(two->Canvas().Width(), 2 * FieldWidth + 40);
  EXPECT_EQ(two->Canvas().PixelAt(200, 100), Yellow);
  EXPECT_EQ(two->Canvas().PixelAt(2 * FieldWidth + 39, 2 * FieldHeight + 19), Black);
}

}  // namespace
}  // namespace sunmirrors::testing_x
