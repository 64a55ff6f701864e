/*
 * Swaps Xlib's error handler for one that returns, so a failed request leaves the process running.
 */
#include "tests/xserver/x_errors.h"

#include <X11/Xlib.h>

#include <cstdio>

namespace sunmirrors::testing_x {
namespace {

int OnXError(Display* display, XErrorEvent* error) {
  if (error->error_code == BadWindow || error->error_code == BadDrawable) {
    return 0;
  }
  char text[256] = {};
  // This looks the text up locally; an error handler must not send requests itself.
  XGetErrorText(display, error->error_code, text, sizeof text);
  std::fprintf(stderr, "X error: %s (request %d.%d)\n", text, error->request_code,
               error->minor_code);
  return 0;
}

}  // namespace

void HandleXErrors() {
  XSetErrorHandler(OnXError);
}

}  // namespace sunmirrors::testing_x
