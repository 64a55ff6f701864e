/*
 * Once live, the gate never closes again; until then each motion is tested against the device flag
 * or the first place seen.
 */
#include "window/platform/pointer_gate.h"

#include <utility>

namespace sunmirrors {

bool PointerGate::Moved(int x, int y) {
  const std::pair<int, int> at{x, y};
  if (live_) {
    return std::exchange(last_, at) != at;
  }
  if (device_motion_) {
    live_ = device_moved_;
  } else if (!rest_) {
    rest_ = at;
  } else {
    live_ = *rest_ != at;
  }
  if (live_) {
    last_ = at;
  }
  return live_;
}

}  // namespace sunmirrors
