// Which tiles of the canvas were drawn into since they were last taken, and where in each:
// merged into rectangles, what a window has to copy to show the changes.
#pragma once

#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace sunmirrors {

class ChangedTiles {
 public:
  // Tiles for a canvas of this size, none changed; figure numbers start again.
  void Reset(int width, int height);

  // Every figure gets the next number, which the tiles it draws into keep; true when numbers have
  // come round, and nothing drawn before can be told apart any more.
  bool BeginFigure();
  std::uint32_t Figure() const { return figure_; }

  // A figure that fills the area (a box, a point, text): every tile it touches, each where the
  // area meets it.
  // A figure that changes no pixel of a tile nothing was drawn into since figure `unchanged_since`
  // leaves such tiles unchanged.
  void MarkArea(const SDL_Rect& area, std::optional<std::uint32_t> unchanged_since = {});
  // A segment between whole pixels with a pen this wide, whose pixels lie in the reach: the tiles
  // along it, each where its band can reach into it, or its reach where that is as tight.
  void MarkSegment(int x1, int y1, int x2, int y2, int pen, const SDL_Rect& reach,
                   std::optional<std::uint32_t> unchanged_since);

  // What was drawn into the changed tiles, as rectangles within width x height; the tiles are
  // then forgotten.
  std::vector<SDL_Rect> Take(int width, int height);
  void Clear();

 private:
  // Where in its tile was drawn since it was last taken, inclusive, in pixels from its corner.
  struct Box {
    std::uint8_t left;
    std::uint8_t top;
    std::uint8_t right;
    std::uint8_t bottom;
  };
  // Side by side, as every figure reads and writes both: a frame's segments cross thousands of
  // tiles, and the drawing between them leaves few in the cache.
  struct Tile {
    std::uint32_t written = 0;  // the last figure that drew into it
    Box drawn{};                // while changed
  };

  // Whether a figure drawing into the tile changes it, noting that it drew there. A figure drawn
  // again just as before changes no pixel of a tile nothing has been drawn into since (`every`
  // false, `since` its last figure): every figure marks each tile it draws into.
  bool Changes(std::size_t tile, bool every, std::uint32_t since) {
    return std::exchange(tiles_[tile].written, figure_) > since || every;
  }
  // The tile changed, and where.
  void Widen(std::size_t tile, const Box& box) {
    Box& drawn = tiles_[tile].drawn;
    if (std::exchange(dirty_[tile], 1) == 0) {
      drawn = box;
      return;
    }
    drawn = {std::min(drawn.left, box.left), std::min(drawn.top, box.top),
             std::max(drawn.right, box.right), std::max(drawn.bottom, box.bottom)};
  }
  // The tile a pixel's column or row falls in; -1 left of or above the canvas.
  int TileOf(int pixel) const { return pixel >= 0 ? pixel >> shift_ : -1; }

  std::vector<std::uint8_t> dirty_;  // row by row, whether each tile has changed
  std::vector<Tile> tiles_;          // row by row
  std::uint32_t figure_ = 0;         // the figure being drawn
  int side_ = 32;                    // of a tile, in pixels
  int shift_ = 5;                    // side_ is 1 << shift_: a frame finds hundreds of tiles
  int width_ = 0;                    // of the canvas, in pixels
  int height_ = 0;
  int columns_ = 0;
  int rows_ = 0;
};

}  // namespace sunmirrors
