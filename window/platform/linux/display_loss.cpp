#include "window/platform/display_loss.h"

#include <csignal>

namespace sunmirrors {

void SurviveClosedConnections() {
  // Writing to an X server that has gone raises SIGPIPE, which ends the program silently before
  // Xlib can report the loss.
  std::signal(SIGPIPE, SIG_IGN);
}

}  // namespace sunmirrors
