// Keeps SDL 2.26's Wayland driver from damaging the whole window on every frame.
#pragma once

#include <SDL.h>

struct wl_surface;

namespace sunmirrors {

// SDL 2.26 asks for a frame callback on every window's surface and, each time it comes, damages
// the whole buffer and asks again (surface_damage_frame_done in SDL_waylandwindow.c): every
// commit of a few tiles would then repaint the whole output. This ends that loop by destroying
// SDL's callback, found at the head of SDL's window data, the surface's user data. It does so
// only when that head is the one SDL 2.26 lays out (checked against the window, the surface and
// the callback's own data); false when it left it alone.
bool StopSdlWholeWindowDamage(SDL_Window* window, wl_surface* surface);

}  // namespace sunmirrors
