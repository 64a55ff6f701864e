// Whether a Wayland compositor offers an input seat, asked before SDL's Wayland driver starts.
#pragma once

namespace sunmirrors {

// True when the compositor named by WAYLAND_DISPLAY advertises a wl_seat, or cannot be reached
// (SDL then says why). SDL 2.26's Wayland driver crashes on a compositor without any seat.
bool WaylandOffersSeat();

}  // namespace sunmirrors
