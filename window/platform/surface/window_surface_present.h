// Shows the canvas by copying it into SDL's window surface: where the display lends no memory.
#pragma once

#include <SDL3/SDL.h>

#include <memory>
#include <vector>

namespace sunmirrors {

class WindowSurfacePresent {
 public:
  // Throws std::runtime_error when the window has no surface.
  void Present(SDL_Window& window, SDL_Surface& canvas, const std::vector<SDL_Rect>& rects);

 private:
  // The canvas's pixels as a surface of the window surface's own format, where the two differ
  // only in the byte no colour uses: a blit between the same formats is a copy of rows.
  SDL_Surface& Source(SDL_Surface& canvas, SDL_PixelFormat shown);

  struct FreeSurface {
    void operator()(SDL_Surface* s) const { SDL_DestroySurface(s); }
  };
  std::unique_ptr<SDL_Surface, FreeSurface> view_;
  std::vector<SDL_Rect> shown_;  // the last present's rectangles, kept for their storage
};

}  // namespace sunmirrors
