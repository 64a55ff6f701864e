// Windows has one display, the system's own: SDL's windows driver, whatever the environment says.
#include "window/platform/display_choice.h"

#include <SDL3/SDL.h>

namespace sunmirrors {

DisplayChoice ChooseDisplay() {
  // Drawn at the monitor's own pixels and scale, never stretched by Windows.
  SDL_SetHint(SDL_HINT_WINDOWS_DPI_AWARENESS, "permonitorv2");
  SDL_SetHint(SDL_HINT_WINDOWS_DPI_SCALING, "1");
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
