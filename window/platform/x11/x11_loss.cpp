#include "window/platform/x11/x11_loss.h"

#include <X11/Xlib.h>
#include <X11/Xproto.h>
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

// The handler that was there before: an error handler is told nothing else. Set once, before any
// error can come.
XErrorHandler previous_handler =
    nullptr;  // NOLINT(cppcoreguidelines-avoid-non-const-global-variables)

int OnError(Display* display, XErrorEvent* error) {
  if (error->request_code == X_SetInputFocus &&
      (error->error_code == BadMatch || error->error_code == BadWindow)) {
    return 0;
  }
  return previous_handler != nullptr ? previous_handler(display, error) : 0;
}

}  // namespace

void EndWhenServerIsLost() {
  XSetIOErrorHandler(OnDisplayLost);
}

void IgnoreRefusedFocus() {
  const XErrorHandler before = XSetErrorHandler(OnError);
  if (before != OnError) {
    previous_handler = before;
  }
}

}  // namespace sunmirrors
