// Ends the program with one line and status 1 when the X server it draws on goes away.
#pragma once

namespace sunmirrors {

// A write to a display's connection that the other end has closed fails instead of killing the
// program with SIGPIPE, so that the loss is seen and reported. Call before anything connects.
void SurviveClosedConnections();

// Takes effect when SDL drives X11; other video drivers are left as they are.
void EndWhenDisplayIsLost();

}  // namespace sunmirrors
