// Whether a Wayland compositor offers an input seat, asked before SDL's Wayland driver starts.
#pragma once

namespace sunmirrors {

// True when the compositor named by WAYLAND_DISPLAY advertises a wl_seat, or cannot be reached
// (SDL then says why): without one there is no pointer to move the sun.
bool WaylandOffersSeat();

}  // namespace sunmirrors
