#include "field/mirrors.h"

#include <array>
#include <cmath>
#include <cstdint>

#include "field/geometry.h"
#include "field/layout.h"
#include "field/mirror_drawing.h"
#include "field/palette.h"

namespace sunmirrors {
namespace {

inline constexpr double RingRadius = 10;
inline constexpr int RingStepDegrees = 10;

// One mirror's fields, so that the three procedures share every step they have in common.
struct MirrorFields {
  std::int16_t PivotX;
  std::int16_t PivotY;
  double& Theta;
  double& OldTheta;
  double& OldX;
  double& OldY;
};

MirrorFields CentreMirror(FieldState& f) {
  return {f.RefMirrorX1, f.RefMirrorY1, f.Theta1, f.OldTheta1, f.OldX1, f.OldY1};
}
MirrorFields LeftMirror(FieldState& f) {
  return {f.MirrorX2, f.MirrorY2, f.Theta2, f.OldTheta2, f.OldX2, f.OldY2};
}
MirrorFields RightMirror(FieldState& f) {
  return {f.MirrorX3, f.MirrorY3, f.Theta3, f.OldTheta3, f.OldX3, f.OldY3};
}

double BearingFromPivot(const MirrorFields& m, float X, float Y) {
  return Bearing(static_cast<double>(X) - m.PivotX, static_cast<double>(Y) - m.PivotY);
}

// Sets the new angle. If it changed, the mirror and the sun ray as drawn at the last change are
// drawn over in black first, and this position becomes the one a later change erases.
void Turn(const FieldState& field, Surface& surface, MirrorFields& m, double theta, float X,
          float Y) {
  m.Theta = theta;
  if (m.Theta != m.OldTheta) {
    DrawMirror(surface, field.MirrorSize, m.PivotX, m.PivotY, m.OldTheta, Black);
    surface.Segment(static_cast<float>(m.OldX), static_cast<float>(m.OldY), m.PivotX, m.PivotY,
                    Black);
    m.OldTheta = m.Theta;
    m.OldX = X;
    m.OldY = Y;
  }
}

void DrawFigures(const FieldState& field, Surface& surface, const MirrorFields& m, float X,
                 float Y) {
  surface.Point(m.PivotX, m.PivotY, Yellow);
  DrawMirror(surface, field.MirrorSize, m.PivotX, m.PivotY, m.Theta, Rose);
  surface.Segment(X, Y, m.PivotX, m.PivotY, Green);
  surface.Segment(field.XX, field.YY, m.PivotX, m.PivotY, Green);
}

// 37 points: 0 and 360 degrees land on the same spot.
inline constexpr int RingPoints = 360 / RingStepDegrees + 1;

struct RingOffset {
  double x;
  double y;
};

// Every frame draws the ring: its offsets from the target are worked out once.
const std::array<RingOffset, RingPoints>& RingOffsets() {
  static const std::array<RingOffset, RingPoints> offsets = [] {
    std::array<RingOffset, RingPoints> made{};
    for (int k = 0; k < RingPoints; ++k) {
      const double r = Radians(k * RingStepDegrees);
      made.at(k) = {std::cos(r) * RingRadius, std::sin(r) * RingRadius};
    }
    return made;
  }();
  return offsets;
}

void DrawTargetRing(const FieldState& field, Surface& surface) {
  for (const RingOffset& offset : RingOffsets()) {
    surface.Point(static_cast<float>(field.XX + offset.x), static_cast<float>(field.YY + offset.y),
                  Red);
  }
}

// Mirrors 2 and 3 differ only in their fields and their fixed bearing.
void SideMirror(FieldState& field, Surface& surface, MirrorFields m, double fixed_bearing, float X,
                float Y) {
  ReadScreenSize(field, surface);
  CentreTarget(field);
  const double t = BearingFromPivot(m, X, Y);
  Turn(field, surface, m, (t - fixed_bearing) / 2 - 90, X, Y);
  DrawFigures(field, surface, m, X, Y);
}

}  // namespace

void Mirror1(FieldState& field, Surface& surface, float X, float Y) {
  MirrorFields m = CentreMirror(field);
  const double t = BearingFromPivot(m, X, Y);
  // The target stands straight above this pivot, at bearing 270.
  Turn(field, surface, m, (t - 90) / 2, X, Y);
  // Uses the screen size as last read: this procedure does not read it itself.
  CentreTarget(field);
  DrawTargetRing(field, surface);
  DrawFigures(field, surface, m, X, Y);
}

void Mirror2(FieldState& field, Surface& surface, float X, float Y) {
  SideMirror(field, surface, LeftMirror(field), field.ThetaA, X, Y);
}

void Mirror3(FieldState& field, Surface& surface, float X, float Y) {
  SideMirror(field, surface, RightMirror(field), field.ThetaB, X, Y);
}

}  // namespace sunmirrors
