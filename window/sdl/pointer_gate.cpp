#include "window/sdl/pointer_gate.h"

namespace sunmirrors {

bool PointerGate::Moved(int x, int y) {
  if (live_) {
    return true;
  }
  const std::pair<int, int> on_screen{window_x_ + x, window_y_ + y};
  if (!rest_) {
    rest_ = on_screen;
    return false;
  }
  live_ = on_screen != *rest_;
  return live_;
}

}  // namespace sunmirrors
