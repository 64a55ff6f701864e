// Which of the desktop's displays to open, X11 or Wayland, checked as far as can be before SDL.
#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace sunmirrors {

struct DisplayChoice {
  std::vector<std::string> drivers;  // SDL's video drivers to try, in order
  std::string failure;               // why the last display left out was, for when none opens
};

// X11 where DISPLAY is set and its server takes a connection, then Wayland where WAYLAND_DISPLAY
// is set and the compositor has a seat; SDL_VIDEO_DRIVER (or
// SDL_VIDEODRIVER) may name one of the two. Throws
// std::runtime_error when the environment names no display, or a driver that shows no window.
// Call before other threads start: it may set the environment for X11.
DisplayChoice ChooseDisplay();

// The line for a display that does not answer within the limit, naming it as the environment does.
std::string NoAnswerLine(std::chrono::seconds limit);

// The line for a display that cannot be opened, naming it as the environment does.
std::string CannotOpen(const std::string& driver, const std::string& reason);

}  // namespace sunmirrors
