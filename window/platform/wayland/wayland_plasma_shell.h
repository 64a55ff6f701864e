// Keeps the window off Plasma's task bar and window switcher under kwin on Wayland.
#pragma once

#include <SDL3/SDL.h>

namespace sunmirrors {

// Asks a compositor that offers org_kde_plasma_shell (kwin) to leave this Wayland window out of
// its task bar and window switcher; does nothing elsewhere. SDL's own SDL_WINDOW_SKIP_TASKBAR
// does nothing on Wayland. Its requests go on a queue of its own, so SDL's dispatch of the same
// connection never sees them.
void SkipPlasmaTaskbar(SDL_Window* window);

}  // namespace sunmirrors
