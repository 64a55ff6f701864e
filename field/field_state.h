// The mirror field's state: the fields the layout and the three mirror procedures read and write.
#pragma once

#include <cstdint>

namespace sunmirrors {

// Positions are whole pixels in 16 bits; angles are degrees. Everything starts at zero, before the
// layout runs. Mirror 1 is the centre mirror, 2 the left, 3 the right.
struct FieldState {
  std::int16_t TWidth = 0;  // screen size in pixels, read again by mirrors 2 and 3 every frame
  std::int16_t THeight = 0;
  std::int16_t MirrorSize = 0;  // half the length of every mirror
  std::int16_t RefMirrorX1 = 0;
  std::int16_t RefMirrorY1 = 0;
  double Theta1 = 0;     // normal angle of the mirror
  double OldTheta1 = 0;  // normal angle as last drawn
  double OldX1 = 0;      // pointer position at the last change of angle
  double OldY1 = 0;
  std::int16_t MirrorX2 = 0;
  std::int16_t MirrorY2 = 0;
  double Theta2 = 0;
  double OldTheta2 = 0;
  double OldX2 = 0;
  double OldY2 = 0;
  std::int16_t MirrorX3 = 0;
  std::int16_t MirrorY3 = 0;
  double Theta3 = 0;
  double OldTheta3 = 0;
  double OldX3 = 0;
  double OldY3 = 0;
  double ThetaA = 0;  // fixed bearings that aim mirrors 2 and 3 at the target
  double ThetaB = 0;
  std::int16_t XX = 0;  // the target, at the screen's centre
  float YY = 0;
};

}  // namespace sunmirrors
