// The frame cycle: hands SDL's events to Form1's handlers in arrival order, one frame for every
// pointer event, and after each batch of waiting events shows what the batch drew.
#pragma once

#include "window/canvas/scaled_surface.h"
#include "window/form1.h"
#include "window/frame/window_pixels.h"
#include "window/platform/platform.h"

namespace sunmirrors {

// Runs until Esc or a close request; returns the exit status. Form1 draws on the surface, in the
// desktop's pixels; its canvas follows the window's buffer in device pixels. The platform is the
// window's display's.
int RunEventLoop(Platform& platform, const WindowPixels& window, ScaledSurface& surface,
                 Form1& form);

}  // namespace sunmirrors
