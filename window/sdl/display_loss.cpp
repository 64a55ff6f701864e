#include "window/sdl/display_loss.h"

#include <SDL.h>
#include <X11/Xlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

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

void EndWhenDisplayIsLost() {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver != nullptr && std::strcmp(driver, "x11") == 0) {
    XSetIOErrorHandler(OnDisplayLost);
  }
}

}  // namespace sunmirrors
