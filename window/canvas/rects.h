// Rectangles met and joined here rather than in SDL: every figure is noted, 55 in a frame.
#pragma once

#include <SDL3/SDL.h>

#include <algorithm>

namespace sunmirrors {

// Rows first: most figures lie below the message strip, the rectangle they are most met with.
inline bool Meet(const SDL_Rect& a, const SDL_Rect& b) {
  return a.y < b.y + b.h && b.y < a.y + a.h && a.x < b.x + b.w && b.x < a.x + a.w && a.w > 0 &&
         a.h > 0 && b.w > 0 && b.h > 0;
}

inline SDL_Rect Join(const SDL_Rect& a, const SDL_Rect& b) {
  const int left = std::min(a.x, b.x);
  const int top = std::min(a.y, b.y);
  return {left, top, std::max(a.x + a.w, b.x + b.w) - left, std::max(a.y + a.h, b.y + b.h) - top};
}

}  // namespace sunmirrors
