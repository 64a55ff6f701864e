// Tells a real move of the pointer from the motions a window reports when it is mapped, placed,
// moved or raised under a pointer that rests.
#pragma once

#include <optional>
#include <utility>

namespace sunmirrors {

// Until the first frame, a motion draws only where the pointer's place on the screen differs from
// where it was first seen; from then on every motion draws. Positions are whole pixels.
class PointerGate {
 public:
  // The window's top-left corner on the screen, as the display last reported it.
  void WindowAt(int x, int y) {
    window_x_ = x;
    window_y_ = y;
  }
  // A motion to (x, y) in the window; true when it is to draw a frame.
  bool Moved(int x, int y);
  // A press always draws, and the pointer counts as moving from then on.
  void Pressed() { live_ = true; }

 private:
  int window_x_ = 0;
  int window_y_ = 0;
  std::optional<std::pair<int, int>> rest_;
  bool live_ = false;
};

}  // namespace sunmirrors
