// The tiles the canvas reports as changed: every pixel that changed lies inside them, whatever the
// pen, a slanted segment's lie within the pen's reach of it, a screen that copies only them keeps
// up with the canvas, a segment drawn again unchanged needs none, and they hold far less than the
// bounding box of a long slanted line.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "field/palette.h"
#include "field/segment_clip.h"
#include "tests/support/canvas_pixels.h"
#include "window/canvas/canvas_surface.h"
#include "window/form1.h"

namespace sunmirrors {
namespace {

constexpr int Width = 640;
constexpr int Height = 480;

std::unique_ptr<CanvasSurface> MakeCanvas(int width = Width, int height = Height, int pen = 3) {
  auto canvas = std::make_unique<CanvasSurface>(width, height, Font::Find());
  canvas->SetPenWidth(pen);
  return canvas;
}

// The canvas's pixels, without the byte the display ignores.
std::vector<Uint32> Snapshot(CanvasSurface& canvas) {
  const SDL_Surface& s = canvas.Pixels();
  std::vector<Uint32> pixels(static_cast<std::size_t>(s.w) * static_cast<std::size_t>(s.h));
  for (int y = 0; y < s.h; ++y) {
    const auto* row =
        static_cast<const Uint8*>(s.pixels) + static_cast<std::ptrdiff_t>(y) * s.pitch;
    for (int x = 0; x < s.w; ++x) {
      Uint32 argb = 0;
      SDL_memcpy(&argb, row + static_cast<std::ptrdiff_t>(x) * 4, sizeof argb);
      pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(s.w) +
             static_cast<std::size_t>(x)] = argb & 0xFFFFFFU;
    }
  }
  return pixels;
}

// Pixels that differ between the two pictures and lie in none of the rectangles.
std::vector<SDL_Point> Uncovered(const std::vector<Uint32>& before,
                                 const std::vector<Uint32>& after, int width,
                                 const std::vector<SDL_Rect>& rects) {
  std::vector<bool> covered(after.size(), false);
  for (const SDL_Rect& r : rects) {
    for (int y = r.y; y < r.y + r.h; ++y) {
      for (int x = r.x; x < r.x + r.w; ++x) {
        covered[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                static_cast<std::size_t>(x)] = true;
      }
    }
  }
  std::vector<SDL_Point> missed;
  for (std::size_t i = 0; i < after.size(); ++i) {
    if (before[i] != after[i] && !covered[i]) {
      missed.push_back({static_cast<int>(i % static_cast<std::size_t>(width)),
                        static_cast<int>(i / static_cast<std::size_t>(width))});
    }
  }
  return missed;
}

struct Figures {
  const char* name;
  int min_dx;  // how shallow or steep the segments are
  int max_dx;
  int min_dy;
  int max_dy;
  int pen;
  int width;  // large canvases have smaller tiles
  int height;
};

void PrintTo(const Figures& c, std::ostream* out) {
  *out << c.name;
}

class ChangedTiles : public testing::TestWithParam<Figures> {};

// Segments in colour and in black over what is there, some drawn again unchanged, boxes, points
// and text: after each round every pixel that changed must lie in a rectangle taken.
TEST_P(ChangedTiles, CoverEveryPixelChanged) {
  const Figures& figures = GetParam();
  const int width = figures.width;
  const int height = figures.height;
  auto canvas = MakeCanvas(width, height, figures.pen);
  canvas->SetTextColour(White);
  std::mt19937 random(7);
  auto from_x = std::uniform_int_distribution<int>(-20, width + 20);
  auto from_y = std::uniform_int_distribution<int>(-20, height + 20);
  auto dx = std::uniform_int_distribution<int>(figures.min_dx, figures.max_dx);
  auto dy = std::uniform_int_distribution<int>(figures.min_dy, figures.max_dy);
  auto side = std::uniform_int_distribution<int>(0, 60);
  auto pick = std::uniform_int_distribution<int>(0, 3);
  const Colour colours[] = {Green, Black, Red, White};
  struct Drawn {
    float x1, y1, x2, y2;
    Colour colour;
  };
  std::vector<Uint32> before = Snapshot(*canvas);
  for (int round = 0; round < 40; ++round) {
    std::vector<Drawn> segments;
    for (int i = 0; i < 6; ++i) {
      const int x = from_x(random);
      const int y = from_y(random);
      const int to_x = x + (pick(random) < 2 ? dx(random) : -dx(random));
      const int to_y = y + (pick(random) < 2 ? dy(random) : -dy(random));
      segments.push_back({static_cast<float>(x), static_cast<float>(y), static_cast<float>(to_x),
                          static_cast<float>(to_y), colours[pick(random)]});
      const Drawn& d = segments.back();
      canvas->Segment(d.x1, d.y1, d.x2, d.y2, d.colour);
    }
    // Again, unchanged, after other figures may have crossed it.
    const Drawn& again = segments[static_cast<std::size_t>(pick(random))];
    canvas->Segment(again.x1, again.y1, again.x2, again.y2, again.colour);
    const int x = from_x(random);
    const int y = from_y(random);
    canvas->Box(static_cast<float>(x), static_cast<float>(y), static_cast<float>(x + side(random)),
                static_cast<float>(y + side(random)), colours[pick(random)]);
    canvas->Point(static_cast<float>(from_x(random)), static_cast<float>(from_y(random)),
                  colours[pick(random)]);
    if (round % 5 == 0) {
      canvas->SetPrintPosition(static_cast<float>(from_x(random)),
                               static_cast<float>(from_y(random)));
      canvas->PrintLine("Press Esc key to EXIT");
    }
    const std::vector<SDL_Rect> rects = canvas->TakeChangedTiles();
    const std::vector<Uint32> after = Snapshot(*canvas);
    const SDL_Rect whole{0, 0, width, height};
    for (const SDL_Rect& r : rects) {
      SDL_Rect inside{0, 0, 0, 0};
      ASSERT_TRUE(SDL_GetRectIntersection(&r, &whole, &inside) && SDL_RectsEqual(&inside, &r))
          << "a rectangle off the canvas in round " << round;
    }
    const std::vector<SDL_Point> missed = Uncovered(before, after, width, rects);
    ASSERT_TRUE(missed.empty()) << missed.size()
                                << " changed pixels outside the rectangles, first at ("
                                << missed.front().x << ", " << missed.front().y << ") in round "
                                << round;
    EXPECT_TRUE(canvas->TakeChangedTiles().empty()) << "taken tiles are forgotten";
    before = after;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Slopes, ChangedTiles,
    testing::Values(Figures{"Shallow", 200, 600, 1, 60, 3, Width, Height},
                    Figures{"Steep", 1, 60, 200, 450, 3, Width, Height},
                    Figures{"Diagonal", 100, 400, 100, 400, 3, Width, Height},
                    Figures{"Short", 0, 40, 0, 40, 3, Width, Height},
                    Figures{"Straight", 0, 0, 50, 400, 3, Width, Height},
                    Figures{"ShallowThinPen", 200, 600, 1, 60, 1, Width, Height},
                    Figures{"SteepEvenPen", 1, 60, 200, 450, 2, Width, Height},
                    Figures{"AnyWidePen", 0, 500, 0, 500, 5, Width, Height},
                    Figures{"ShallowOnSmallTiles", 300, 2000, 1, 90, 3, 2800, 1500},
                    Figures{"SteepOnSmallTiles", 1, 90, 300, 1400, 1, 2800, 1500},
                    Figures{"AnyOnSmallTiles", 0, 1500, 0, 1500, 4, 2800, 1500}),
    [](const testing::TestParamInfo<Figures>& info) { return std::string(info.param.name); });

struct Band {
  const char* name;
  int pen;
  int width;
  int height;
  int tile;  // the side of a tile on a canvas this large
};

void PrintTo(const Band& b, std::ostream* out) {
  *out << b.name;
}

class SegmentTiles : public testing::TestWithParam<Band> {};

// Slanted segments on the canvas at least a tile across both ways, each alone, its tiles then
// taken: every tile lies within the pen's reach of the segment, and a pixel more for rounding.
TEST_P(SegmentTiles, LieWithinThePensReach) {
  const Band& band = GetParam();
  auto canvas = MakeCanvas(band.width, band.height, band.pen);
  std::mt19937 random(13);
  auto x = std::uniform_int_distribution<int>(0, band.width - 1);
  auto y = std::uniform_int_distribution<int>(0, band.height - 1);
  const double reach = band.pen + 1;
  int tiles = 0;
  for (int i = 0; i < 300; ++i) {
    const int x1 = x(random);
    const int y1 = y(random);
    const int x2 = x(random);
    const int y2 = y(random);
    if (std::abs(x2 - x1) < band.tile || std::abs(y2 - y1) < band.tile) {
      continue;  // small or straight, taken as its bounding box
    }
    canvas->Segment(static_cast<float>(x1), static_cast<float>(y1), static_cast<float>(x2),
                    static_cast<float>(y2), Green);
    for (const SDL_Rect& r : canvas->TakeChangedTiles()) {
      for (int top = r.y; top < r.y + r.h; top += band.tile) {
        for (int left = r.x; left < r.x + r.w; left += band.tile, ++tiles) {
          double ax = x1;
          double ay = y1;
          double bx = x2;
          double by = y2;
          const ClipBox around{left - reach, top - reach, left + band.tile - 1 + reach,
                               top + band.tile - 1 + reach};
          ASSERT_TRUE(ClipSegment(ax, ay, bx, by, around))
              << "the tile at (" << left << ", " << top << ") for (" << x1 << ", " << y1 << ") to ("
              << x2 << ", " << y2 << ")";
        }
      }
    }
  }
  EXPECT_GT(tiles, 1000);
}

INSTANTIATE_TEST_SUITE_P(Pens, SegmentTiles,
                         testing::Values(Band{"ThinPen", 1, Width, Height, 32},
                                         Band{"EvenPen", 2, Width, Height, 32},
                                         Band{"WidePen", 5, Width, Height, 32},
                                         Band{"ThinPenOnSmallTiles", 1, 2800, 1500, 16},
                                         Band{"PenOnSmallTiles", 4, 2800, 1500, 16}),
                         [](const testing::TestParamInfo<Band>& info) {
                           return std::string(info.param.name);
                         });

// What a window shows: its own copy of the pixels, brought up to date tile by tile.
class Screen {
 public:
  explicit Screen(CanvasSurface& canvas)
      : canvas_(canvas),
        pixels_(
            static_cast<std::size_t>(canvas.Width()) * static_cast<std::size_t>(canvas.Height()),
            0) {}

  // Copies the changed tiles; returns how many pixels they hold.
  long Present() {
    long area = 0;
    for (const SDL_Rect& r : canvas_.TakeChangedTiles()) {
      area += static_cast<long>(r.w) * r.h;
      for (int y = r.y; y < r.y + r.h; ++y) {
        for (int x = r.x; x < r.x + r.w; ++x) {
          pixels_[Index(x, y)] = CanvasAt(x, y);
        }
      }
    }
    return area;
  }

  // Pixels where what is shown is not what the canvas holds.
  int Stale() {
    int stale = 0;
    for (int y = 0; y < canvas_.Height(); ++y) {
      for (int x = 0; x < canvas_.Width(); ++x) {
        stale += static_cast<int>(pixels_[Index(x, y)] != CanvasAt(x, y));
      }
    }
    return stale;
  }

 private:
  std::size_t Index(int x, int y) const {
    return static_cast<std::size_t>(y) * static_cast<std::size_t>(canvas_.Width()) +
           static_cast<std::size_t>(x);
  }
  // The colour, without the byte the display ignores.
  Uint32 CanvasAt(int x, int y) {
    const SDL_Surface& s = canvas_.Pixels();
    Uint32 argb = 0;
    SDL_memcpy(&argb,
               static_cast<const Uint8*>(s.pixels) + static_cast<std::ptrdiff_t>(y) * s.pitch +
                   static_cast<std::ptrdiff_t>(x) * 4,
               sizeof argb);
    return argb & 0xFFFFFFU;
  }
  CanvasSurface& canvas_;
  std::vector<Uint32> pixels_;
};

struct Frames {
  const char* name;
  int width;  // large canvases have smaller tiles
  int height;
  int frames;
  int frames_per_present;  // several in a row, as under a flood
};

void PrintTo(const Frames& r, std::ostream* out) {
  *out << r.name;
}

class ScreenOfTiles : public testing::TestWithParam<Frames> {};

// The field erases with black over what other mirrors drew and draws its target rays again every
// frame: a tile left out anywhere shows as a stale pixel.
TEST_P(ScreenOfTiles, KeepsUpWithTheCanvasFrameAfterFrame) {
  const Frames& run = GetParam();
  auto owned = MakeCanvas(run.width, run.height);
  CanvasSurface& canvas = *owned;
  Form1 form(std::move(owned));
  form.Form_Initialize();
  Screen screen(canvas);
  std::mt19937 random(11);
  auto x = std::uniform_int_distribution<int>(0, run.width - 1);
  auto y = std::uniform_int_distribution<int>(0, run.height - 1);
  auto step = std::uniform_int_distribution<int>(-12, 12);
  int sun_x = run.width / 2;
  int sun_y = run.height / 3;
  for (int frame = 1; frame <= run.frames; ++frame) {
    if (frame % 50 == 0) {  // a jump, then small steps, then back over the same ground
      sun_x = x(random);
      sun_y = y(random);
    } else {
      sun_x = std::clamp(sun_x + step(random), 0, run.width - 1);
      sun_y = std::clamp(sun_y + step(random), 0, run.height - 1);
    }
    form.Main(static_cast<float>(sun_x), static_cast<float>(sun_y), 0);
    if (frame % run.frames_per_present == 0) {
      screen.Present();
      ASSERT_EQ(screen.Stale(), 0) << "after frame " << frame;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Presents, ScreenOfTiles,
                         testing::Values(Frames{"EveryFrame", Width, Height, 300, 1},
                                         Frames{"EverySeventhFrame", Width, Height, 300, 7},
                                         Frames{"LargeCanvasEveryFifthFrame", 2800, 1500, 110, 5}),
                         [](const testing::TestParamInfo<Frames>& info) {
                           return std::string(info.param.name);
                         });

TEST(ChangedTiles, CoverBoxesAndTextLargerThanATile) {
  auto canvas = MakeCanvas();
  Screen screen(*canvas);
  canvas->Box(100, 100, 300, 250, Green);
  canvas->SetTextColour(White);
  canvas->SetPrintPosition(50, 300);
  canvas->PrintLine("Press Esc key to EXIT");
  screen.Present();
  EXPECT_EQ(screen.Stale(), 0);
}

TEST(ChangedTiles, ASegmentDrawnAgainUnchangedNeedsOnlyTheTilesDrawnIntoSince) {
  auto canvas = MakeCanvas();
  Screen screen(*canvas);
  auto target_ray = [&] { canvas->Segment(320, 240, 600, 460, Green); };
  target_ray();
  const long first = screen.Present();
  target_ray();
  EXPECT_EQ(screen.Present(), 0) << "nothing drawn over it since";
  canvas->Segment(300, 470, 620, 250, Black);  // an erase across it
  screen.Present();
  target_ray();
  const long again = screen.Present();
  EXPECT_GT(again, 0) << "the crossing is drawn back";
  EXPECT_LT(again * 4, first) << "and little else";
  EXPECT_EQ(screen.Stale(), 0);
}

TEST(ChangedTiles, AStripClearedAndPrintedAgainUnchangedNeedsNone) {
  auto canvas = MakeCanvas();
  Screen screen(*canvas);
  canvas->SetTextColour(White);
  auto strip = [&](bool print) {
    canvas->Box(0, 0, 639, 12, Black);
    if (print) {
      canvas->SetPrintPosition(0, 0);
      canvas->PrintLine("Press Esc key to EXIT");
    }
  };
  strip(true);
  EXPECT_GT(screen.Present(), 0);
  strip(true);
  EXPECT_EQ(screen.Present(), 0);
  strip(false);
  EXPECT_GT(screen.Present(), 0) << "the line cleared away";
  EXPECT_EQ(screen.Stale(), 0);
  EXPECT_EQ(PixelsOf(*canvas, White).size(), 0U);
}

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
