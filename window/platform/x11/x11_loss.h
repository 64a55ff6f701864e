// How the program meets the X server's failures: a lost server ends it with one line and status
// 1; a refused focus request does not end it.
#pragma once

namespace sunmirrors {

// For SDL's connection, from when the display is open.
void EndWhenServerIsLost();

// A focus request for a window not viewable at that moment (a window manager taking it into its
// frame) is refused with an error, which SDL's own requests meet as well: no reason to end. Every
// other error ends the program as before. Call once SDL has opened the display.
void IgnoreRefusedFocus();

}  // namespace sunmirrors
