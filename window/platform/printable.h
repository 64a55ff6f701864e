// Text from outside (a display's name, a server's reason) made fit for one line of a message.
#pragma once

#include <string>
#include <string_view>

namespace sunmirrors {

// Control characters as C escapes (\n, \t, \x1b), trailing ends of line dropped.
std::string Printable(std::string_view text);

}  // namespace sunmirrors
