// The flags that keep SDL's Wayland window free of EGL where the canvas is shown through wl_shm.
#pragma once

#include <SDL.h>

namespace sunmirrors {

// SDL 2.26's Wayland driver makes every window an OpenGL one (EGL, Mesa's driver and its LLVM:
// 50 MB resident) unless it is a Vulkan window. SDL_WINDOW_VULKAN when the compositor takes wl_shm
// buffers in XRGB8888 and the program's stand-in Vulkan loader, which offers SDL the two surface
// extensions it checks for and no driver, loads into SDL; else 0: an OpenGL window for the
// renderer that shows the canvas where shared memory is refused. Once SDL's video is started.
Uint32 WaylandWindowFlags();

}  // namespace sunmirrors
