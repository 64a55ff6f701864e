// Windows has one display, the system's own: SDL's windows driver, whatever the environment says.
// The program's manifest makes it aware of each monitor's DPI, so that Windows never stretches it.
#include "window/platform/display_choice.h"

namespace sunmirrors {

DisplayChoice ChooseDisplay() {
  return {{"windows"}, {}};
}

std::string NoAnswerLine(std::chrono::seconds limit) {
  return "sunmirrors: the display did not answer within " + std::to_string(limit.count()) +
         " seconds\n";
}

std::string CannotOpen(const std::string& driver, const std::string& reason) {
  return "cannot open the display (" + driver + "): " + reason;
}

}  // namespace sunmirrors
