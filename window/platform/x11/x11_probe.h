// Whether the X server named by DISPLAY takes a connection, asked before SDL connects.
#pragma once

#include <string>

namespace sunmirrors {

// Empty when the server took the connection; else why not, in one line. What the X libraries
// print of it themselves is taken into that line instead of going to stderr, so call it while
// no other thread may print.
std::string X11ConnectionRefusal();

}  // namespace sunmirrors
