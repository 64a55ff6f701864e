#include "window/platform/x11/x11_loss.h"

#include <X11/Xlib.h>
#include <unistd.h>

#include <cstdio>

namespace sunmirrors {
namespace {

// Xlib requires this handler not to return. Nothing can be drawn or released once the
// connection is gone, so the program leaves at once.
int OnDisplayLost(Display* display) {
  std::fprintf(stderr, "sunmirrors: lost the connection to the display %s\n",
               display != nullptr ? DisplayString(display) : "");
  std::fflush(stderr);
  _exit(1);
}

}  // namespace

void EndWhenServerIsLost() {
  XSetIOErrorHandler(OnDisplayLost);
}

}  // namespace sunmirrors
