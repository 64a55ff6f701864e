// The canvas's memory on Windows: a DIB section, which GDI copies into the window straight from,
// so that a present is one copy, not SDL's two (into its window surface, then into the window).
#pragma once

#include <SDL3/SDL.h>
#include <windows.h>

#include <memory>
#include <vector>

#include "window/canvas/pixel_block.h"

namespace sunmirrors {

class DibCanvas {
 public:
  DibCanvas();
  ~DibCanvas();
  DibCanvas(const DibCanvas&) = delete;
  DibCanvas& operator=(const DibCanvas&) = delete;
  DibCanvas(DibCanvas&&) = delete;
  DibCanvas& operator=(DibCanvas&&) = delete;

  // Lends a DIB section of the canvas's rows; none where GDI cannot make one.
  PixelLender Lender();
  // Whether these are the pixels it lent last, which Present can show.
  bool Lent(const SDL_Surface& canvas) const;
  // Copies the rectangles of what it lent to the same places of the window's device context.
  void Present(HDC window, const std::vector<SDL_Rect>& rects) const;

 private:
  std::unique_ptr<PixelBlock> Lend(int stride, int height);

  HDC memory_;                    // holds the section lent last
  HGDIOBJ unselected_ = nullptr;  // what the memory context held before it
  const void* bits_ = nullptr;    // the pixels lent last
};

}  // namespace sunmirrors
