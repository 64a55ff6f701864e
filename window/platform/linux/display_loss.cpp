#include "window/platform/display_loss.h"

#include <SDL.h>
#include <X11/Xlib.h>
#include <unistd.h>

#include <csignal>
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

void SurviveClosedConnections() {
  // Writing to an X server that has gone raises SIGPIPE, which ends the program silently before
  // Xlib can report the loss.
  std::signal(SIGPIPE, SIG_IGN);
}

void EndWhenDisplayIsLost() {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver != nullptr && std::strcmp(driver, "x11") == 0) {
    XSetIOErrorHandler(OnDisplayLost);
  }
}

}  // namespace sunmirrors
