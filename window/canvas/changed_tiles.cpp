#include "window/canvas/changed_tiles.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <utility>

#include "window/canvas/rects.h"

namespace sunmirrors {
namespace {

// The side of a tile of the changed area, in pixels: smaller tiles mean fewer pixels for the X
// server to copy, but more requests. Move to visible, e2e_bench medians of 300 moves: at
// 1024x768 0.22 ms with 32-pixel tiles, 0.30 to 0.43 with 16; at 1920x1080 0.26 with 32, 0.30 to
// 0.44 with 16; at 3840x2160 2.14 with 32, 0.93 to 1.23 with 16, 2.35 with 64.
int TileFor(int width, int height) {
  constexpr long LargeCanvas = 4'000'000;  // pixels: above 2560x1440, below 3840x2160
  return static_cast<long>(width) * height > LargeCanvas ? 16 : 32;
}

// Rounded down and up, for values within a canvas's reach of it, well inside +-2^20: truncated
// once the bias has made them positive. A value that should be whole may come out a little off,
// which rounds it outwards if at all; one that is not whole is at least 1/65536 from one, far
// more than a double's error here.
constexpr double Bias = 1 << 20;

long Down(double v) {
  return static_cast<long>(v + Bias) - static_cast<long>(Bias);
}

long Up(double v) {
  return static_cast<long>(Bias) - static_cast<long>(Bias - v);
}

}  // namespace

void ChangedTiles::Reset(int width, int height) {
  side_ = TileFor(width, height);
  shift_ = std::countr_zero(static_cast<unsigned>(side_));
  width_ = width;
  height_ = height;
  columns_ = (width + side_ - 1) / side_;
  rows_ = (height + side_ - 1) / side_;
  const std::size_t tiles = static_cast<std::size_t>(columns_) * static_cast<std::size_t>(rows_);
  dirty_.assign(tiles, 0);
  tiles_.assign(tiles, Tile{});
  figure_ = 0;
}

bool ChangedTiles::BeginFigure() {
  if (++figure_ != 0) {
    return false;
  }
  for (Tile& tile : tiles_) {
    tile.written = 0;
  }
  figure_ = 1;
  return true;
}

void ChangedTiles::MarkArea(const SDL_Rect& area, std::optional<std::uint32_t> unchanged_since) {
  const long right = static_cast<long>(area.x) + area.w - 1;
  const long bottom = static_cast<long>(area.y) + area.h - 1;
  const int first_column = std::max(0, TileOf(area.x));
  const int last_column = std::min(columns_ - 1, TileOf(static_cast<int>(right)));
  const int first_row = std::max(0, TileOf(area.y));
  const int last_row = std::min(rows_ - 1, TileOf(static_cast<int>(bottom)));
  const bool every = !unchanged_since;
  const std::uint32_t since = unchanged_since.value_or(0);
  auto within = [this](long offset) {
    return static_cast<std::uint8_t>(std::clamp(offset, 0L, static_cast<long>(side_ - 1)));
  };
  for (int row = first_row; row <= last_row; ++row) {
    const long top = static_cast<long>(row) * side_;
    for (int column = first_column; column <= last_column; ++column) {
      const std::size_t tile = static_cast<std::size_t>(row) * static_cast<std::size_t>(columns_) +
                               static_cast<std::size_t>(column);
      if (Changes(tile, every, since)) {
        const long left = static_cast<long>(column) * side_;
        Widen(tile, {within(area.x - left), within(area.y - top), within(right - left),
                     within(bottom - top)});
      }
    }
  }
}

// The tiles a band of the pen's width along the segment touches, row of tiles by row, and in
// each the box its band can reach: every pixel lies within the margin, across and along, of the
// part of the ideal line that comes that near the tile.
void ChangedTiles::MarkSegment(int x1, int y1, int x2, int y2, int pen, const SDL_Rect& reach,
                               std::optional<std::uint32_t> unchanged_since) {
  if (x1 == x2 || y1 == y2) {
    // Straight: its bounding box is as tight as boxes along it would be.
    MarkArea(reach, unchanged_since);
    return;
  }
  if (y1 > y2) {
    std::swap(x1, x2);
    std::swap(y1, y2);
  }
  const bool every = !unchanged_since;
  const std::uint32_t since = unchanged_since.value_or(0);
  // The band's lines are up to half the pen off the segment, and SDL's lines stray at most half
  // a pixel from the ideal ones; but SDL first cuts a line that leaves the canvas to whole pixels
  // at its edges, and each of up to four cuts can move it by up to a pixel more.
  const bool cut = std::min(x1, x2) - pen < 0 || std::max(x1, x2) + pen >= width_ || y1 - pen < 0 ||
                   y2 + pen >= height_;
  const long margin = pen / 2 + (cut ? 5 : 1);
  const long side = side_;
  const double across = static_cast<double>(x2 - x1) / (y2 - y1);  // x a row further on
  const double down = static_cast<double>(y2 - y1) / (x2 - x1);    // y a column further on
  const bool steep = y2 - y1 > std::abs(x2 - x1);
  const int first = std::max(0, TileOf(static_cast<int>(y1 - margin)));
  const int last = std::min(rows_ - 1, TileOf(static_cast<int>(y2 + margin)));
  for (int row = first; row <= last; ++row) {
    // The rows of the line within the margin of this row of tiles, and its columns there.
    const long row_top = row * side;
    const long top = std::max(row_top - margin, static_cast<long>(y1));
    const long bottom = std::min(row_top + side - 1 + margin, static_cast<long>(y2));
    const double x_top = x1 + static_cast<double>(top - y1) * across;
    const double x_bottom = x1 + static_cast<double>(bottom - y1) * across;
    const long left = Down(std::min(x_top, x_bottom));
    const long right = Up(std::max(x_top, x_bottom));
    const int from = std::max(0, TileOf(static_cast<int>(left - margin)));
    const int to = std::min(columns_ - 1, TileOf(static_cast<int>(right + margin)));
    const std::size_t base = static_cast<std::size_t>(row) * static_cast<std::size_t>(columns_);
    const auto box_top = static_cast<std::uint8_t>(std::max(top - margin - row_top, 0L));
    const auto box_bottom =
        static_cast<std::uint8_t>(std::min(bottom + margin - row_top, side - 1));
    auto box_left = [&](long column_left) {
      return static_cast<std::uint8_t>(std::max(left - margin - column_left, 0L));
    };
    auto box_right = [&](long column_left) {
      return static_cast<std::uint8_t>(std::min(right + margin - column_left, side - 1));
    };
    if (steep) {
      // Its band crosses a tile's rows from top to bottom in the few tiles it meets.
      for (int column = from; column <= to; ++column) {
        const std::size_t tile = base + static_cast<std::size_t>(column);
        if (Changes(tile, every, since)) {
          const long column_left = column * side;
          Widen(tile, {box_left(column_left), box_top, box_right(column_left), box_bottom});
        }
      }
      continue;
    }
    // A shallow line's rows where it comes within the margin of a tile's columns, a tile at a
    // time.
    const long tile_left = from * side - margin;
    double high = y1 + static_cast<double>(tile_left - x1) * down;
    double low = y1 + static_cast<double>(tile_left + side - 1 + 2 * margin - x1) * down;
    if (high > low) {
      std::swap(high, low);
    }
    const double step = static_cast<double>(side) * down;
    const auto first_row = static_cast<double>(top);
    const auto last_row = static_cast<double>(bottom);
    for (int column = from; column <= to; ++column, high += step, low += step) {
      const std::size_t tile = base + static_cast<std::size_t>(column);
      if (!Changes(tile, every, since)) {
        continue;
      }
      const long column_left = column * side;
      const long high_row = Down(std::clamp(high, first_row, last_row)) - margin - row_top;
      const long low_row = Up(std::clamp(low, first_row, last_row)) + margin - row_top;
      Widen(tile, {box_left(column_left), static_cast<std::uint8_t>(std::max(high_row, 0L)),
                   box_right(column_left), static_cast<std::uint8_t>(std::min(low_row, side - 1))});
    }
  }
}

namespace {

// What the X server takes to copy a rectangle, in tenths of a nanosecond (Xvfb, measured): a
// request, each of its rows and each of its pixels.
long CopyCost(const SDL_Rect& r) {
  constexpr long Request = 4500;
  constexpr long Row = 250;
  constexpr long Pixel = 3;
  return Request + Row * r.h + Pixel * r.w * r.h;
}

}  // namespace

std::vector<SDL_Rect> ChangedTiles::Take(int width, int height) {
  std::vector<SDL_Rect> rects;
  const SDL_Rect canvas{0, 0, width, height};
  // A rectangle with the same sides as one ending just above it extends that one.
  std::vector<std::size_t> open;  // rects that end where this row of tiles begins, or above
  std::vector<std::size_t> still_open;
  auto emit = [&](const SDL_Rect& drawn) {
    SDL_Rect r{0, 0, 0, 0};
    if (SDL_IntersectRect(&drawn, &canvas, &r) == SDL_FALSE) {
      return;
    }
    const auto above = std::find_if(open.begin(), open.end(), [&](std::size_t i) {
      return rects[i].x == r.x && rects[i].w == r.w && rects[i].y + rects[i].h == r.y;
    });
    if (above != open.end()) {
      rects[*above].h += r.h;
      still_open.push_back(*above);
    } else {
      rects.push_back(r);
      still_open.push_back(rects.size() - 1);
    }
  };
  for (int row = 0; row < rows_; ++row) {
    still_open.clear();
    const std::size_t base = static_cast<std::size_t>(row) * static_cast<std::size_t>(columns_);
    std::optional<SDL_Rect> run;  // tiles to the left joined into one rectangle
    for (int column = 0; column < columns_; ++column) {
      const std::size_t tile = base + static_cast<std::size_t>(column);
      if (dirty_[tile] == 0) {
        if (run) {
          emit(*std::exchange(run, std::nullopt));
        }
        continue;
      }
      const Box& b = tiles_[tile].drawn;
      const SDL_Rect box{column * side_ + b.left, row * side_ + b.top, b.right - b.left + 1,
                         b.bottom - b.top + 1};
      // A tile next to the run joins it where one rectangle over both costs less to copy.
      if (run) {
        const SDL_Rect joined = Join(*run, box);
        if (CopyCost(joined) <= CopyCost(*run) + CopyCost(box)) {
          run = joined;
          continue;
        }
        emit(*run);
      }
      run = box;
    }
    if (run) {
      emit(*run);
    }
    std::swap(open, still_open);
  }
  Clear();
  return rects;
}

void ChangedTiles::Clear() {
  std::fill(dirty_.begin(), dirty_.end(), 0);
}

}  // namespace sunmirrors
