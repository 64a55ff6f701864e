// Changing an X server's screen size and monitors through RandR, as a display settings tool does.
#pragma once

#include <string>
#include <vector>

using Display = struct _XDisplay;  // NOLINT(bugprone-reserved-identifier): Xlib's name

namespace sunmirrors::testing_x {

struct Monitor {
  std::string name;
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  bool operator==(const Monitor&) const = default;
};

class RandR {
 public:
  // Throws std::runtime_error when the server cannot be reached or has no RandR 1.5.
  explicit RandR(const std::string& display);
  ~RandR();
  RandR(const RandR&) = delete;
  RandR& operator=(const RandR&) = delete;
  RandR(RandR&&) = delete;
  RandR& operator=(RandR&&) = delete;

  // How a client changes the size, as display tools do.
  enum class Way {
    // RandR 1.0's request, which sets the mode and the screen's size together: the screen never
    // passes through a size between the two.
    OneRequest,
    // RandR 1.2's requests one at a time without holding the server: the CRTC's mode and the
    // screen's size (through a size that holds both where neither holds the other).
    OneByOne,
    // The xrandr command, which holds the server around the same requests.
    Xrandr,
  };
  // Gives the screen this size and the output a mode of it. Xvfb offers only its start size as a
  // mode, and that is also its largest, so other sizes are added to the output first. Throws
  // std::invalid_argument beyond the largest size and std::runtime_error when refused.
  void SetScreenSize(int width, int height, Way way = Way::OneRequest);

  // Splits the screen into these monitors; the first is the output's own.
  void SetMonitors(const std::vector<Monitor>& monitors);
  std::vector<Monitor> Monitors();

 private:
  unsigned long FirstOutput();
  // The output's mode of this size, added to it first if it has none.
  unsigned long ModeOfSize(int width, int height);
  void SetInOneRequest(int width, int height);
  void SetOneByOne(int width, int height, unsigned long mode);
  void SetWithXrandr(int width, int height);
  std::string name_;
  Display* display_ = nullptr;
};

}  // namespace sunmirrors::testing_x
