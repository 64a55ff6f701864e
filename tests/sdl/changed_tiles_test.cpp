// The tiles the canvas reports as changed: everything drawn lies inside them, and they hold far
// less than the bounding box of a long slanted line.
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "field/palette.h"
#include "window/sdl/canvas_surface.h"

namespace sunmirrors {
namespace {

constexpr int Width = 640;
constexpr int Height = 480;

std::unique_ptr<CanvasSurface> MakeCanvas() {
  auto canvas = std::make_unique<CanvasSurface>(Width, Height, Font::Find());
  canvas->SetPenWidth(3);
  return canvas;
}

// Pixels that are not black and lie in none of the rectangles.
std::vector<SDL_Point> Uncovered(CanvasSurface& canvas, const std::vector<SDL_Rect>& rects) {
  std::vector<SDL_Point> missed;
  for (int y = 0; y < canvas.Height(); ++y) {
    for (int x = 0; x < canvas.Width(); ++x) {
      const SDL_Point p{x, y};
      if (canvas.PixelAt(x, y) == Black) {
        continue;
      }
      bool covered = false;
      for (const SDL_Rect& r : rects) {
        covered = covered || SDL_PointInRect(&p, &r) == SDL_TRUE;
      }
      if (!covered) {
        missed.push_back(p);
      }
    }
  }
  return missed;
}

struct Lines {
  const char* name;
  int min_dx;  // how shallow or steep the segments are
  int max_dx;
  int min_dy;
  int max_dy;
};

void PrintTo(const Lines& c, std::ostream* out) {
  *out << c.name;
}

class ChangedTiles : public testing::TestWithParam<Lines> {};

TEST_P(ChangedTiles, CoverEveryPixelDrawn) {
  const Lines& lines = GetParam();
  std::mt19937 random(7);
  for (int round = 0; round < 40; ++round) {
    auto canvas = MakeCanvas();
    auto from_x = std::uniform_int_distribution<int>(-20, Width + 20);
    auto from_y = std::uniform_int_distribution<int>(-20, Height + 20);
    auto dx = std::uniform_int_distribution<int>(lines.min_dx, lines.max_dx);
    auto dy = std::uniform_int_distribution<int>(lines.min_dy, lines.max_dy);
    auto sign = std::uniform_int_distribution<int>(0, 1);
    for (int i = 0; i < 5; ++i) {
      const int x = from_x(random);
      const int y = from_y(random);
      const int to_x = x + (sign(random) != 0 ? dx(random) : -dx(random));
      const int to_y = y + (sign(random) != 0 ? dy(random) : -dy(random));
      canvas->Segment(static_cast<float>(x), static_cast<float>(y), static_cast<float>(to_x),
                      static_cast<float>(to_y), Green);
    }
    canvas->Point(static_cast<float>(from_x(random)), static_cast<float>(from_y(random)), Red);
    const std::vector<SDL_Rect> rects = canvas->TakeChangedTiles();
    const std::vector<SDL_Point> missed = Uncovered(*canvas, rects);
    ASSERT_TRUE(missed.empty()) << missed.size() << " pixels outside the tiles, first at ("
                                << missed.front().x << ", " << missed.front().y << ") in round "
                                << round;
    EXPECT_TRUE(canvas->TakeChangedTiles().empty()) << "taken tiles are forgotten";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Slopes, ChangedTiles,
    testing::Values(Lines{"Shallow", 200, 600, 1, 60}, Lines{"Steep", 1, 60, 200, 450},
                    Lines{"Diagonal", 100, 400, 100, 400}, Lines{"Short", 0, 40, 0, 40},
                    Lines{"Straight", 0, 0, 50, 400}),
    [](const testing::TestParamInfo<Lines>& info) { return std::string(info.param.name); });

TEST(ChangedTilesArea, IsFarLessThanTheBoundingBoxOfALongSlantedLine) {
  auto canvas = MakeCanvas();
  canvas->Segment(10, 10, 630, 470, Green);
  long area = 0;
  for (const SDL_Rect& r : canvas->TakeChangedTiles()) {
    area += static_cast<long>(r.w) * r.h;
  }
  EXPECT_LT(area, 640L * 480 / 5);
  EXPECT_GT(area, 0);
}

}  // namespace
}  // namespace sunmirrors
