// Tells a real move of the pointer from the motions a window reports when it is mapped, placed,
// moved or raised under a pointer that rests.
#pragma once

#include <optional>
#include <utility>

namespace sunmirrors {

// Until the first frame a motion draws only when the pointer really moved: where the display
// reports the pointing device's own motion (X11's XInput2 raw events), that tells; elsewhere a
// motion counts where it leaves the place the pointer was first seen at (a full-screen Wayland
// surface does not move under the pointer). From then on every motion draws that reaches a place
// other than the last frame's: a window restored or uncovered under a resting pointer reports
// one at the same place, which no pointer's move can.
class PointerGate {
 public:
  explicit PointerGate(bool device_motion_reported) : device_motion_(device_motion_reported) {}

  // The pointer rests at (x, y), as the display tells without a motion.
  void RestsAt(int x, int y) {
    if (!rest_) {
      rest_ = {x, y};
    }
  }
  // The pointing device moved.
  void DeviceMoved() { device_moved_ = true; }
  // A motion to (x, y) in the window; true when it is to draw a frame.
  bool Moved(int x, int y);
  // A press at (x, y) always draws, and the pointer counts as moving from then on.
  void Pressed(int x, int y) {
    live_ = true;
    last_ = {x, y};
  }
  bool Live() const { return live_; }

 private:
  bool device_motion_;
  bool device_moved_ = false;
  std::optional<std::pair<int, int>> rest_;
  std::pair<int, int> last_{};  // where the last frame was drawn
  bool live_ = false;
};

}  // namespace sunmirrors
