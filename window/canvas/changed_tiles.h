// Which tiles of the canvas were drawn into since they were last taken, merged into rectangles:
// what a window has to copy to show the changes, much less than their bounding box.
#pragma once

#include <SDL3/SDL.h>

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace sunmirrors {

class ChangedTiles {
 public:
  // Tiles for a canvas of this size, none changed; figure numbers start again.
  void Reset(int width, int height);

  // Every figure gets the next number, which the tiles it draws into keep; true when numbers have
  // come round, and nothing drawn before can be told apart any more.
  bool BeginFigure() { return ++figure_ == 0 && Restart(); }
  std::uint32_t Figure() const { return figure_; }

  // A figure that fills the area (a box, a point, text): every tile it touches, whatever its size.
  // A figure that changes no pixel of a tile nothing was drawn into since figure `unchanged_since`
  // leaves such tiles unchanged.
  void MarkArea(const SDL_Rect& area, std::optional<std::uint32_t> unchanged_since = {}) {
    MarkTiles(TileOf(area.x), TileOf(area.y), TileOf(area.x + area.w - 1),
              TileOf(area.y + area.h - 1), Since(unchanged_since));
  }
  // A run of figures drawn one after another with nothing else between them (points of one
  // colour), each filling its area, all now marked as the last of them: no segment's number lies
  // between theirs, so to a segment drawn again they all compare alike. Consecutive areas on the
  // same tiles are marked once.
  void MarkRun(std::span<const SDL_Rect> areas);
  // A segment between whole pixels with a pen this wide, whose pixels lie in the reach: the tiles
  // along it, or its reach where that is as tight.
  void MarkSegment(int x1, int y1, int x2, int y2, int pen, const SDL_Rect& reach,
                   std::optional<std::uint32_t> unchanged_since);

  // The changed tiles as rectangles within width x height, which are then forgotten.
  std::vector<SDL_Rect> Take(int width, int height);
  void Clear();

 private:
  // Numbers have come round: every tile as if nothing had been drawn into it.
  bool Restart();
  // Tiles a figure that changes no pixel where nothing was drawn since then leaves unchanged;
  // below zero, none: every written number is greater.
  static std::int64_t Since(std::optional<std::uint32_t> unchanged_since) {
    return unchanged_since ? static_cast<std::int64_t>(*unchanged_since) : -1;
  }
  // Inline: most areas, and most points, are one tile.
  void MarkTiles(int column1, int row1, int column2, int row2, std::int64_t since) {
    if (column1 == column2 && row1 == row2 && column1 >= 0 && column1 < columns_ && row1 >= 0 &&
        row1 < rows_) {
      MarkTile(column1, row1, since);
    } else {
      MarkTileRange(column1, row1, column2, row2, since);
    }
  }
  void MarkTile(int column, int row, std::int64_t since);
  void MarkTileRange(int column1, int row1, int column2, int row2, std::int64_t since);
  // Tiles in these columns may have changed.
  void NoteColumns(int left, int right);
  // The tile a pixel's column or row falls in; -1 left of or above the canvas.
  int TileOf(int pixel) const { return pixel >= 0 ? pixel >> shift_ : -1; }
  // The next column from `column` on, before `end`, whose tile in the row is changed or not.
  int NextInRow(int row, int column, int end, bool changed) const;

  // Column by column: a frame marks hundreds of rows of tiles, most of them along steep rays,
  // which mark the same few columns row after row, side by side in memory. Drawing a frame's lines
  // takes the tiles out of the processor's nearer caches every time.
  std::vector<std::uint64_t> changed_;  // a bit a tile, `words_` words a column
  std::vector<std::uint32_t> written_;  // the last figure that drew into each tile
  std::vector<std::uint64_t> by_row_;   // Take's: the changed tiles row by row
  std::uint32_t figure_ = 0;            // the figure being drawn
  int side_ = 32;                       // of a tile, in pixels
  int shift_ = 5;                       // log2 of the side
  int columns_ = 0;
  int rows_ = 0;
  int words_ = 0;      // a column's in changed_
  int row_words_ = 0;  // a row's in by_row_
  // The columns that may hold changed tiles: a frame changes few of a large canvas's.
  int first_marked_ = 0;
  int last_marked_ = -1;
};

}  // namespace sunmirrors
