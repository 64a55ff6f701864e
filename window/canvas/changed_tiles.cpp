#include "window/canvas/changed_tiles.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <utility>

namespace sunmirrors {
namespace {

// Rounded down, for a positive divisor.
std::int64_t FloorDivide(std::int64_t n, std::int64_t d) {
  return n >= 0 ? n / d : -((-n + d - 1) / d);
}

// The side of a tile of the changed area, in pixels: smaller tiles mean fewer pixels for the X
// server to copy, but more requests. Move to visible, e2e_bench medians of 300 moves: at
// 1024x768 0.22 ms with 32-pixel tiles, 0.30 to 0.43 with 16; at 1920x1080 0.26 with 32, 0.30 to
// 0.44 with 16; at 3840x2160 2.14 with 32, 0.93 to 1.23 with 16, 2.35 with 64.
int TileFor(int width, int height) {
  constexpr std::int64_t LargeCanvas = 4'000'000;  // pixels: above 2560x1440, below 3840x2160
  return static_cast<std::int64_t>(width) * height > LargeCanvas ? 16 : 32;
}

// floor(n / d), for d > 0, as n grows by a fixed step: one division for a whole segment instead
// of one for every row of tiles it crosses.
struct SteppedFloor {
  SteppedFloor(std::int64_t n, std::int64_t d)
      : quotient(FloorDivide(n, d)), remainder(n - quotient * d) {}
  // By a step that is itself divided by d; without a branch: whether the remainder carries is as
  // good as random.
  void Add(const SteppedFloor& step, std::int64_t d) {
    remainder += step.remainder;
    const bool carry = remainder >= d;
    quotient += step.quotient + static_cast<std::int64_t>(carry);
    remainder -= carry ? d : 0;
  }
  std::int64_t quotient;
  std::int64_t remainder;  // 0 to d - 1
};

constexpr int WordBits = 64;
// For rows, which are never negative: no rounding towards zero to mind.
constexpr unsigned RowBits = WordBits;

std::uint64_t Bit(unsigned row) {
  return std::uint64_t{1} << (row % RowBits);
}

// The tile kept in these two is drawn into by a figure; a segment drawn again just as before
// changes no pixel of a tile nothing has been drawn into since.
void Mark(std::uint32_t& written, std::uint64_t& changed, std::uint64_t bit, std::int64_t since,
          std::uint32_t figure) {
  changed |= written > since ? bit : 0;
  written = figure;
}

// Rows first to last of a column of tiles drawn into, as Mark marks them, where every number
// written is greater than `since`: none is left unchanged.
inline void MarkRows(std::uint32_t* written, std::uint64_t* changed, unsigned first, unsigned last,
                     std::uint32_t figure) {
  std::fill(written + first, written + last + 1, figure);
  unsigned word = first / RowBits;
  std::uint64_t bits = ~std::uint64_t{0} << first % RowBits;
  for (; word < last / RowBits; ++word) {
    changed[word] |= bits;
    bits = ~std::uint64_t{0};
  }
  changed[word] |= bits & ~std::uint64_t{0} >> (RowBits - 1 - last % RowBits);
}

// The same for a figure drawn again as figure `since` was (see Mark).
inline void MarkRowsSince(std::uint32_t* written, std::uint64_t* changed, unsigned first,
                          unsigned last, std::int64_t since, std::uint32_t figure) {
  if (first / RowBits != last / RowBits) {
    for (unsigned row = first; row <= last; ++row) {
      Mark(written[row], changed[row / RowBits], Bit(row), since, figure);
    }
    return;
  }
  // Within one word of changed bits, as is most often so: gathered, then stored once.
  std::uint64_t bits = 0;
  for (unsigned row = first; row <= last; ++row) {
    bits |= written[row] > since ? Bit(row) : 0;
    written[row] = figure;
  }
  changed[first / RowBits] |= bits;
}

std::size_t Count(int lines, int per_line) {
  return static_cast<std::size_t>(lines) * static_cast<std::size_t>(per_line);
}

}  // namespace

void ChangedTiles::Reset(int width, int height) {
  side_ = TileFor(width, height);
  shift_ = std::countr_zero(static_cast<unsigned>(side_));
  columns_ = (width + side_ - 1) / side_;
  rows_ = (height + side_ - 1) / side_;
  words_ = (rows_ + WordBits - 1) / WordBits;
  row_words_ = (columns_ + WordBits - 1) / WordBits;
  changed_.assign(Count(columns_, words_), 0);
  written_.assign(Count(columns_, rows_), 0);
  by_row_.assign(Count(rows_, row_words_), 0);
  first_marked_ = columns_;
  last_marked_ = -1;
  figure_ = 0;
}

bool ChangedTiles::Restart() {
  std::fill(written_.begin(), written_.end(), 0);
  figure_ = 1;
  return true;
}

void ChangedTiles::MarkRun(std::span<const SDL_Rect> areas) {
  SDL_Rect last{0, 0, -1, -1};  // in tiles
  for (const SDL_Rect& area : areas) {
    const SDL_Rect tiles{TileOf(area.x), TileOf(area.y), TileOf(area.x + area.w - 1),
                         TileOf(area.y + area.h - 1)};
    if (tiles.x != last.x || tiles.y != last.y || tiles.w != last.w || tiles.h != last.h) {
      MarkTiles(tiles.x, tiles.y, tiles.w, tiles.h, -1);
      last = tiles;
    }
  }
}

void ChangedTiles::MarkTile(int column, int row, std::int64_t since) {
  const auto tile = static_cast<unsigned>(row);
  Mark(written_[Count(column, rows_) + tile], changed_[Count(column, words_) + tile / RowBits],
       Bit(tile), since, figure_);
  NoteColumns(column, column);
}

void ChangedTiles::MarkTileRange(int column1, int row1, int column2, int row2, std::int64_t since) {
  const int left = std::max(0, std::min(column1, column2));
  const int right = std::min(columns_ - 1, std::max(column1, column2));
  const int top = std::max(0, std::min(row1, row2));
  const int bottom = std::min(rows_ - 1, std::max(row1, row2));
  if (left > right || top > bottom) {
    return;
  }
  const auto first = static_cast<unsigned>(top);
  const auto last = static_cast<unsigned>(bottom);
  for (int column = left; column <= right; ++column) {
    std::uint32_t* written = written_.data() + Count(column, rows_);
    std::uint64_t* changed = changed_.data() + Count(column, words_);
    if (since < 0) {
      MarkRows(written, changed, first, last, figure_);
    } else {
      MarkRowsSince(written, changed, first, last, since, figure_);
    }
  }
  NoteColumns(left, right);
}

void ChangedTiles::NoteColumns(int left, int right) {
  first_marked_ = std::min(first_marked_, left);
  last_marked_ = std::max(last_marked_, right);
}

// The tiles a band of the pen's width along the segment touches, column of tiles by column: SDL's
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
  const std::int64_t dx = x2 - x1;
  const std::int64_t dy = y2 - y1;
  const int first = std::max(0, TileOf(y1 - margin));
  const int last = std::min(rows_ - 1, TileOf(y2 + margin));
  const int leftmost = std::max(0, TileOf(std::min(x1, x2) - margin));
  const int rightmost = std::min(columns_ - 1, TileOf(std::max(x1, x2) + margin));
  if (first > last || leftmost > rightmost) {
    return;
  }
  const std::int64_t since = Since(unchanged_since);
  // The band strays across the line by up to the margin: for a shallow line that reaches far
  // along it, so the rows of the line within the margin of a row of tiles count, `from` to `to`
  // below its first row, as far as the segment goes. Going down, the line goes right or left:
  // its leftmost pixel is at one of the two rows and its rightmost at the other, each rounded
  // outwards, and no further out than the segment's ends (which `leftmost` and `rightmost` hold).
  // In tiles, floor((floor(x) - margin) / side) is floor((x - margin) / side) for the line's x, and
  // ceil(x) is floor(x + (dy - 1) / dy) for x in dy-ths: the k-th row of tiles from the first
  // spans the columns floor((left + k * step) / divisor) to floor((right + k * step) / divisor).
  const std::int64_t from = static_cast<std::int64_t>(first) * side_ - margin - y1;
  const std::int64_t to = from + side_ - 1 + std::int64_t{2} * margin;
  const bool rightwards = dx > 0;
  const std::int64_t divisor = dy * side_;
  std::int64_t left = x1 * dy + (rightwards ? from : to) * dx - margin * dy;
  std::int64_t right = x1 * dy + (rightwards ? to : from) * dx + dy - 1 + margin * dy;
  std::int64_t step = side_ * dx;
  std::int64_t low = leftmost;
  if (!rightwards) {
    // Mirrored, x to -1 - x, which takes column c to -1 - c and floor to ceiling: the band goes
    // right as it goes down.
    std::swap(left, right);
    left = -left - 1;
    right = -right - 1;
    step = -step;
    low = -1L - rightmost;
  }
  // Column by column, as the tiles are kept: column c holds the rows k, from the first, whose span
  // reaches it, ceil((c * divisor - right) / step) to floor(((c + 1) * divisor - 1 - left) / step),
  // one run each, for a band that only goes right. Counted here from row 0, as the tiles are.
  const std::int64_t rows_above = first * step;
  SteppedFloor top(low * divisor - right + step - 1 + rows_above, step);
  // The bottom row's numerator is the top's plus this: one quotient stepped, not two.
  const SteppedFloor below(divisor - left + right - step, step);
  const SteppedFloor next(divisor, step);
  // Where the columns are, from the band's first, one after another (going left when mirrored).
  const int start = rightwards ? leftmost : rightmost;
  std::size_t written_at = Count(start, rows_);
  std::size_t changed_at = Count(start, words_);
  const auto written_step = static_cast<std::size_t>(rightwards ? rows_ : -rows_);
  const auto changed_step = static_cast<std::size_t>(rightwards ? words_ : -words_);
  std::uint32_t* const written = written_.data();
  std::uint64_t* const changed = changed_.data();
  auto along = [&](auto mark_run) {
    for (int columns = rightmost - leftmost; columns >= 0; --columns) {
      const std::int64_t top_row = std::max<std::int64_t>(first, top.quotient);
      const std::int64_t bottom_row = std::min<std::int64_t>(
          last, top.quotient + below.quotient +
                    static_cast<std::int64_t>(top.remainder + below.remainder >= step));
      if (top_row <= bottom_row) {
        mark_run(written + written_at, changed + changed_at, static_cast<unsigned>(top_row),
                 static_cast<unsigned>(bottom_row));
      }
      written_at += written_step;
      changed_at += changed_step;
      top.Add(next, step);
    }
  };
  const std::uint32_t figure = figure_;
  if (since < 0) {
    along([figure](std::uint32_t* column_written, std::uint64_t* column_changed, unsigned run_first,
                   unsigned run_last) {
      MarkRows(column_written, column_changed, run_first, run_last, figure);
    });
  } else {
    along([figure, since](std::uint32_t* column_written, std::uint64_t* column_changed,
                          unsigned run_first, unsigned run_last) {
      MarkRowsSince(column_written, column_changed, run_first, run_last, since, figure);
    });
  }
  NoteColumns(leftmost, rightmost);
}

int ChangedTiles::NextInRow(int row, int column, int end, bool changed) const {
  const std::uint64_t* words = by_row_.data() + Count(row, row_words_);
  const std::uint64_t flip = changed ? 0 : ~std::uint64_t{0};
  int word = column / WordBits;
  std::uint64_t bits = (words[word] ^ flip) & (~std::uint64_t{0} << (column % WordBits));
  while (bits == 0) {
    ++word;
    if (word * WordBits >= end) {
      return end;
    }
    bits = words[word] ^ flip;
  }
  return std::min(end, word * WordBits + std::countr_zero(bits));
}

std::vector<SDL_Rect> ChangedTiles::Take(int width, int height) {
  std::vector<SDL_Rect> rects;
  if (first_marked_ > last_marked_) {
    return rects;
  }
  // Row by row from here: the changed tiles' bits turned from columns into rows.
  std::fill(by_row_.begin(), by_row_.end(), 0);
  for (int column = first_marked_; column <= last_marked_; ++column) {
    const std::uint64_t column_bit = std::uint64_t{1} << static_cast<unsigned>(column % WordBits);
    for (int word = 0; word < words_; ++word) {
      for (std::uint64_t bits = changed_[Count(column, words_) + static_cast<std::size_t>(word)];
           bits != 0; bits &= bits - 1) {
        const int row = word * WordBits + std::countr_zero(bits);
        by_row_[Count(row, row_words_) + static_cast<std::size_t>(column / WordBits)] |= column_bit;
      }
    }
  }
  // Runs of changed tiles in a row; a run with the same ends as one in the row above extends it.
  std::vector<std::size_t> open;  // rects that reach the row above
  std::vector<std::size_t> still_open;
  const int end = last_marked_ + 1;
  for (int row = 0; row < rows_; ++row) {
    still_open.clear();
    for (int column = NextInRow(row, first_marked_, end, true); column < end;
         column = NextInRow(row, column, end, true)) {
      const int first = column;
      column = NextInRow(row, column, end, false);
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
  if (first_marked_ <= last_marked_) {
    std::fill(changed_.begin() + static_cast<std::ptrdiff_t>(Count(first_marked_, words_)),
              changed_.begin() + static_cast<std::ptrdiff_t>(Count(last_marked_ + 1, words_)), 0);
  }
  first_marked_ = columns_;
  last_marked_ = -1;
}

}  // namespace sunmirrors
