// The font the page carries, sized for a device pixel ratio.
#pragma once

#include "window/canvas/font.h"

namespace sunmirrors {

// The embedded font at the largest size whose line fits PrintLineHeight field pixels at the ratio.
Font EmbeddedFont(double ratio);

}  // namespace sunmirrors
