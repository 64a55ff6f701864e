// Ends the program with one line and status 1 when the X server it draws on goes away.
#pragma once

namespace sunmirrors {

// For SDL's connection, from when the display is open.
void EndWhenServerIsLost();

}  // namespace sunmirrors
