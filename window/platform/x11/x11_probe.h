// What the X server named by DISPLAY can do for the window, asked before SDL connects.
#pragma once

#include <string>

namespace sunmirrors {

struct X11Answer {
  // Empty when the server took the connection; else why not, in one line.
  std::string refusal;
  // Empty when its pixels are ones the window can be given; else the line that says why not.
  std::string unshown;
};

// What the X libraries print of a refused connection themselves is taken into its line instead of
// going to stderr, so call it while no other thread may print.
X11Answer AskX11();

}  // namespace sunmirrors
