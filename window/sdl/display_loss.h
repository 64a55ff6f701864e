// Ends the program with one line and status 1 when the X server it draws on goes away.
#pragma once

namespace sunmirrors {

// Takes effect when SDL drives X11; other video drivers are left as they are.
void EndWhenDisplayIsLost();

}  // namespace sunmirrors
