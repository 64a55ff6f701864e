// How the program tells that it cannot go on: one line, where the system shows such lines.
#pragma once

#include <string>

namespace sunmirrors {

// The line, its end of line included, on stderr; on Windows also in a message box, since a
// program started from the Start menu has nowhere else to show it.
void ReportFailure(const std::string& line);

}  // namespace sunmirrors
