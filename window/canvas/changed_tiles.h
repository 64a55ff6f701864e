// Which tiles of the canvas were drawn into since they were last taken, merged into rectangles:
// what a window has to copy to show the changes, much less than their bounding box.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <optional>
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

  // A figure that fills the area (a box, a point, text): every tile it touches, whatever its size.
  // A figure that changes no pixel of a tile nothing was drawn into since figure `unchanged_since`
  // leaves such tiles unchanged.
  void MarkArea(const SDL_Rect& area, std::optional<std::uint32_t> unchanged_since = {});
  // A segment between whole pixels with a pen this wide, whose pixels lie in the reach: the tiles
  // along it, or its reach where that is as tight.
  void MarkSegment(int x1, int y1, int x2, int y2, int pen, const SDL_Rect& reach,
                   std::optional<std::uint32_t> unchanged_since);

  // The changed tiles as rectangles within width x height, which are then forgotten.
  std::vector<SDL_Rect> Take(int width, int height);
  void Clear();

 private:
  void MarkTiles(int column1, int row1, int column2, int row2,
                 std::optional<std::uint32_t> unchanged_since);
  // The tile a pixel's column or row falls in; -1 left of or above the canvas.
  int TileOf(int pixel) const { return pixel >= 0 ? pixel / side_ : -1; }

  std::vector<std::uint8_t> dirty_;     // row by row, one flag per tile
  std::vector<std::uint32_t> written_;  // the last figure that drew into each tile
  std::uint32_t figure_ = 0;            // the figure being drawn
  int side_ = 32;                       // of a tile, in pixels
  int columns_ = 0;
  int rows_ = 0;
};

}  // namespace sunmirrors
