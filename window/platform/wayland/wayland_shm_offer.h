// Whether a Wayland compositor takes wl_shm buffers in the canvas's 32-bit xRGB.
#pragma once

struct wl_display;
struct wl_event_queue;
struct wl_shm;

namespace sunmirrors {

// The compositor's wl_shm, bound with its answers on this queue, where it offers XRGB8888 (a
// format every compositor should); else null. Round trips on the queue until it knows.
wl_shm* BindXrgbShm(wl_display* display, wl_event_queue* queue);

}  // namespace sunmirrors
