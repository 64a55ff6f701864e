#include "window/canvas/changed_tiles.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace sunmirrors {
namespace {

// Rounded down, for a positive divisor.
long FloorDivide(long n, long d) {
  return n >= 0 ? n / d : -((-n + d - 1) / d);
}

// The side of a tile of the changed area, in pixels: smaller tiles mean fewer pixels for the X
// server to copy, but more requests. Move to visible, e2e_bench medians of 300 moves: at
// 1024x768 0.22 ms with 32-pixel tiles, 0.30 to 0.43 with 16; at 1920x1080 0.26 with 32, 0.30 to
// 0.44 with 16; at 3840x2160 2.14 with 32, 0.93 to 1.23 with 16, 2.35 with 64.
int TileFor(int width, int height) {
  constexpr long LargeCanvas = 4'000'000;  // pixels: above 2560x1440, below 3840x2160
  return static_cast<long>(width) * height > LargeCanvas ? 16 : 32;
}

}  // namespace

void ChangedTiles::Reset(int width, int height) {
  side_ = TileFor(width, height);
  columns_ = (width + side_ - 1) / side_;
  rows_ = (height + side_ - 1) / side_;
  const std::size_t tiles = static_cast<std::size_t>(columns_) * static_cast<std::size_t>(rows_);
  dirty_.assign(tiles, 0);
  written_.assign(tiles, 0);
  figure_ = 0;
}

bool ChangedTiles::BeginFigure() {
  if (++figure_ != 0) {
    return false;
  }
  std::fill(written_.begin(), written_.end(), 0);
  figure_ = 1;
  return true;
}

void ChangedTiles::MarkArea(const SDL_Rect& area, std::optional<std::uint32_t> unchanged_since) {
  MarkTiles(TileOf(area.x), TileOf(area.y), TileOf(area.x + area.w - 1),
            TileOf(area.y + area.h - 1), unchanged_since);
}

void ChangedTiles::MarkTiles(int column1, int row1, int column2, int row2,
                             std::optional<std::uint32_t> unchanged_since) {
  const int left = std::max(0, std::min(column1, column2));
  const int right = std::min(columns_ - 1, std::max(column1, column2));
  const int top = std::max(0, std::min(row1, row2));
  const int bottom = std::min(rows_ - 1, std::max(row1, row2));
  // A segment drawn again just as before changes no pixel of a tile nothing has been drawn into
  // since: every figure marks each tile it draws into.
  const bool every = !unchanged_since;
  const std::uint32_t since = unchanged_since.value_or(0);
  const std::uint32_t figure = figure_;
  for (int row = top; row <= bottom; ++row) {
    const std::size_t base = static_cast<std::size_t>(row) * static_cast<std::size_t>(columns_);
    std::uint8_t* dirty = dirty_.data() + base;
    std::uint32_t* written = written_.data() + base;
    for (int column = left; column <= right; ++column) {
      if (every || written[column] > since) {
        dirty[column] = 1;
      }
      written[column] = figure;
    }
  }
}

// The tiles a band of the pen's width along the segment touches, row of tiles by row: SDL's
// lines stray at most half a pixel from the ideal one. Whole numbers only: a frame marks hundreds
// of rows of tiles.
void ChangedTiles::MarkSegment(int x1, int y1, int x2, int y2, int pen, const SDL_Rect& reach,
                               std::optional<std::uint32_t> unchanged_since) {
  if (x1 == x2 || y1 == y2 || std::abs(x2 - x1) < side_ || std::abs(y2 - y1) < side_) {
    // Small or straight: its bounding box is as tight as tiles along it would be.
    MarkArea(reach, unchanged_since);
    return;
  }
  if (y1 > y2) {
    std::swap(x1, x2);
    std::swap(y1, y2);
  }
  const int margin = pen;
  const long dx = x2 - x1;
  const long dy = y2 - y1;
  const int first = std::max(0, TileOf(y1 - margin));
  const int last = std::min(rows_ - 1, TileOf(y2 + margin));
  for (int row = first; row <= last; ++row) {
    // The band strays across the line by up to the margin: for a shallow line that reaches
    // far along it, so the rows of the line within the margin of this row of tiles count.
    const long from = std::max(row * side_ - margin, y1) - y1;
    const long to = std::min(row * side_ + side_ - 1 + margin, y2) - y1;
    // The line's x at both rows, times dy, rounded outwards.
    const long at_from = x1 * dy + from * dx;
    const long at_to = x1 * dy + to * dx;
    const long left = FloorDivide(std::min(at_from, at_to), dy);
    const long right = -FloorDivide(-std::max(at_from, at_to), dy);
    MarkTiles(TileOf(static_cast<int>(left) - margin), row,
              TileOf(static_cast<int>(right) + margin), row, unchanged_since);
  }
}

std::vector<SDL_Rect> ChangedTiles::Take(int width, int height) {
  std::vector<SDL_Rect> rects;
  // Runs of changed tiles in a row; a run with the same ends as one in the row above extends it.
  std::vector<std::size_t> open;  // rects that reach the row above
  std::vector<std::size_t> still_open;
  for (int row = 0; row < rows_; ++row) {
    still_open.clear();
    const std::size_t base = static_cast<std::size_t>(row) * static_cast<std::size_t>(columns_);
    for (int column = 0; column < columns_;) {
      if (dirty_[base + static_cast<std::size_t>(column)] == 0) {
        ++column;
        continue;
      }
      const int first = column;
      while (column < columns_ && dirty_[base + static_cast<std::size_t>(column)] != 0) {
        ++column;
      }
      const int x = first * side_;
      const int w = std::min(column * side_, width) - x;
      const int y = row * side_;
      const int h = std::min(y + side_, height) - y;
      const auto above = std::find_if(open.begin(), open.end(), [&](std::size_t i) {
        return rects[i].x == x && rects[i].w == w;
      });
      if (above != open.end()) {
        rects[*above].h += h;
        still_open.push_back(*above);
      } else {
        rects.push_back({x, y, w, h});
        still_open.push_back(rects.size() - 1);
      }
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
