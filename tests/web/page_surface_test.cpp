// The page's surface on the desktop canvas: the same pixels at ratio 1 in the page's byte order,
// and at other ratios the field's pixels as blocks of device pixels.
#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "field/palette.h"
#include "tests/support/canvas_pixels.h"
#include "window/canvas/canvas_surface.h"
#include "window/web/page_surface.h"
#include "window/web/viewport.h"

namespace sunmirrors {
namespace {

constexpr int FieldWidth = 200;
constexpr int FieldHeight = 120;

struct Figure {
  std::string name;
  std::function<void(Surface&)> draw;
  // Drawn through whole field pixels, level or upright: at ratio 2 it is exactly their blocks.
  // Other figures follow their true line more closely than the desktop's whole-pixel ends allow,
  // and may lie up to one field pixel (two device pixels) beside the desktop's blocks.
  bool whole_pixels = false;
};

std::string FigureName(const ::testing::TestParamInfo<Figure>& info) {
  return info.param.name;
}

std::vector<Figure> Figures() {
  auto segment = [](float x1, float y1, float x2, float y2) {
    return [=](Surface& s) { s.Segment(x1, y1, x2, y2, Rose); };
  };
  return {
      {"Level", segment(10, 20, 150, 20), true},
      {"Upright", segment(40, 5, 40, 110), true},
      {"ShallowFractional", segment(12.3F, 80.7F, 187.6F, 101.2F)},
      {"SteepBackwards", segment(160.4F, 115.9F, 141.1F, 3.3F)},
      {"FromFarOff", segment(-1e30F, 1e30F, 100, 60)},
      {"Point", [](Surface& s) { s.Point(100, 50, Yellow); }, true},
      {"FractionalPoint", [](Surface& s) { s.Point(100.4F, 50.6F, Yellow); }},
      {"Box", [](Surface& s) { s.Box(30, 40, 5, 10, Red); }, true},
  };
}

std::unique_ptr<CanvasSurface> DesktopCanvas(int width, int height) {
  auto canvas = std::make_unique<CanvasSurface>(width, height, Font::Find());
  canvas->SetPenWidth(3);
  return canvas;
}

// A page surface with the field's pen, and the canvas behind it.
std::pair<std::unique_ptr<PageSurface>, CanvasSurface*> PageCanvas(double ratio) {
  auto page = std::make_unique<PageSurface>(DevicePixels(FieldWidth, ratio),
                                            DevicePixels(FieldHeight, ratio), ratio, Font::Find(),
                                            FieldWidth, FieldHeight);
  page->SetPenWidth(3);
  CanvasSurface* behind = &page->Canvas();
  return {std::move(page), behind};
}

Colour RedAndBlueExchanged(Colour colour) {
  return Rgb(BlueOf(colour), GreenOf(colour), RedOf(colour));
}

class PageSurfaceFigure : public ::testing::TestWithParam<Figure> {};

TEST_P(PageSurfaceFigure, AtRatioOneIsTheDesktopCanvasInThePagesByteOrder) {
  const auto desktop = DesktopCanvas(FieldWidth, FieldHeight);
  GetParam().draw(*desktop);
  auto [page, canvas] = PageCanvas(1);
  GetParam().draw(*page);

  ASSERT_EQ(PixelsNotOf(*canvas, Black), PixelsNotOf(*desktop, Black));
  for (const auto& [x, y] : PixelsNotOf(*desktop, Black)) {
    // The page reads the canvas's bytes in memory order as R, G, B, A.
    const SDL_Surface& pixels = canvas->Pixels();
    const auto* bytes = static_cast<const Uint8*>(pixels.pixels) +
                        static_cast<std::ptrdiff_t>(y) * pixels.pitch +
                        static_cast<std::ptrdiff_t>(x) * 4;
    const Colour wanted = desktop->PixelAt(x, y);
    ASSERT_EQ(Rgb(bytes[0], bytes[1], bytes[2]), wanted) << "at " << x << "," << y;
    ASSERT_EQ(canvas->PixelAt(x, y), RedAndBlueExchanged(wanted));
  }
}

// At ratio 2 the figure lies on the blocks of the field pixels the desktop lights: nothing is
// shifted, and a figure through whole pixels loses at most its far end's half pixel.
TEST_P(PageSurfaceFigure, AtRatioTwoLightsTheBlocksOfTheDesktopsPixels) {
  const auto desktop = DesktopCanvas(FieldWidth, FieldHeight);
  GetParam().draw(*desktop);
  const PixelSet field = PixelsNotOf(*desktop, Black);
  auto [page, canvas] = PageCanvas(2);
  GetParam().draw(*page);
  const PixelSet lit = PixelsNotOf(*canvas, Black);

  const int slack = GetParam().whole_pixels ? 0 : 2;
  auto near_block = [&](int x, int y) {
    for (int dy = -slack; dy <= slack; ++dy) {
      for (int dx = -slack; dx <= slack; ++dx) {
        if (field.contains({(x + dx) / 2, (y + dy) / 2})) {
          return true;
        }
      }
    }
    return false;
  };
  std::vector<std::pair<int, int>> astray;
  for (const auto& [x, y] : lit) {
    if (!near_block(x, y)) {
      astray.emplace_back(x, y);
    }
  }
  ASSERT_TRUE(astray.empty()) << astray.size() << " pixels off the desktop's, first at "
                              << astray.front().first << "," << astray.front().second;
  if (GetParam().whole_pixels) {
    constexpr std::size_t FarEnd = 6;  // the far end's device column (or row) across the pen
    EXPECT_GE(lit.size() + FarEnd, 4 * field.size());
  }
}

INSTANTIATE_TEST_SUITE_P(Figures, PageSurfaceFigure, ::testing::ValuesIn(Figures()), FigureName);

TEST(PageSurface, FarOffEndsStayFiniteWhenScaled) {
  // Doubled, 3e38 is beyond float's range; the segment must still reach the canvas's edge.
  auto [page, canvas] = PageCanvas(2);
  page->Segment(10, 20, 3e38F, 20, Green);
  EXPECT_EQ(canvas->PixelAt(canvas->Width() - 1, 40), RedAndBlueExchanged(Green));
}

TEST(PageSurface, ANewCanvasAtAnotherRatioKeepsThePenAndTextColour) {
  auto [page, canvas] = PageCanvas(1);
  page->SetTextColour(White);
  page->Fit(DevicePixels(FieldWidth, 2), DevicePixels(FieldHeight, 2), 2);
  CanvasSurface& now = page->Canvas();

  page->Segment(10, 50, 150, 50, Green);
  std::set<int> rows;
  for (const auto& pixel : PixelsOf(now, RedAndBlueExchanged(Green))) {
    rows.insert(pixel.second);
  }
  EXPECT_EQ(rows, (std::set<int>{98, 99, 100, 101, 102, 103}));  // a 3-pixel pen, doubled
  page->SetPrintPosition(0, 0);
  page->PrintLine("EXIT");
  EXPECT_FALSE(PixelsOf(now, White).empty());
}

}  // namespace
}  // namespace sunmirrors
