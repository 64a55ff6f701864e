/*
 * Holds motions back until the device reports moving or, without such reports, the position leaves
 * the first seen.
 */
#include "window/sdl/pointer_gate.h"

namespace sunmirrors {

bool PointerGate::Moved(int x, int y) {
  if (live_) {
    return true;
  }
  if (device_motion_) {
    live_ = device_moved_;
    return live_;
  }
  if (!rest_) {
    rest_ = {x, y};
    return false;
  }
  live_ = *rest_ != std::pair{x, y};
  return live_;
}

}  // namespace sunmirrors
