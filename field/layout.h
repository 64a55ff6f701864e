// The field's layout at start, and the reading of the screen size it and the side mirrors share.
#pragma once

#include "field/field_state.h"
#include "field/surface.h"

namespace sunmirrors {

inline constexpr int BottomMargin = 150;  // pivots stand this far above the screen's bottom edge

// Sets the surface's start-up attributes and places the pivots, the target and the fixed bearings.
void LayOutField(FieldState& field, Surface& surface);

// Reads TWidth and THeight from the surface's screen metrics, clamped to what 16 bits hold.
void ReadScreenSize(FieldState& field, Surface& surface);

// Puts the target at the centre of the screen size last read.
void CentreTarget(FieldState& field);

}  // namespace sunmirrors
