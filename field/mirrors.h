// The three mirror procedures: each turns its mirror to reflect the pointer (the sun) onto the
// target and draws it with its pivot and both rays. Mirror1 also draws the target ring.
#pragma once

#include "field/field_state.h"
#include "field/surface.h"

namespace sunmirrors {

// X, Y: the pointer position in pixels. A frame runs them in this order.
void Mirror1(FieldState& field, Surface& surface, float X, float Y);
void Mirror2(FieldState& field, Surface& surface, float X, float Y);
void Mirror3(FieldState& field, Surface& surface, float X, float Y);

}  // namespace sunmirrors
