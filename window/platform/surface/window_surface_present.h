// Shows the canvas by copying it into SDL's window surface: where the display lends no memory.
#pragma once

#include <SDL.h>

#include <vector>

namespace sunmirrors {

class WindowSurfacePresent {
 public:
  // Throws std::runtime_error when the window has no surface.
  void Present(SDL_Window& window, SDL_Surface& canvas, const std::vector<SDL_Rect>& rects);

 private:
  std::vector<SDL_Rect> shown_;  // the last present's rectangles, kept for their storage
};

}  // namespace sunmirrors
