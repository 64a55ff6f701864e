#include "field/layout.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <stdexcept>

#include "field/geometry.h"
#include "field/palette.h"

namespace sunmirrors {
namespace {

std::int32_t RoundToInt32(float value) {
  // lrint rounds half to even, and gives an unspecified (not undefined) result for NaN.
  const long rounded = std::lrint(value);
  return static_cast<std::int32_t>(std::clamp<long>(
      rounded, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

std::int16_t ScreenPixels(float twips, float twips_per_pixel) {
  const std::int32_t per_pixel = RoundToInt32(twips_per_pixel);
  if (per_pixel <= 0) {
    throw std::domain_error("the surface reports no whole twips per pixel");
  }
  const std::int32_t pixels = RoundToInt32(twips) / per_pixel;
  return static_cast<std::int16_t>(std::clamp<std::int32_t>(pixels, 0, 32767));
}

}  // namespace

void ReadScreenSize(FieldState& field, Surface& surface) {
  const ScreenMetrics metrics = surface.Metrics();
  field.TWidth = ScreenPixels(metrics.WidthTwips, metrics.TwipsPerPixelX);
  field.THeight = ScreenPixels(metrics.HeightTwips, metrics.TwipsPerPixelY);
}

void CentreTarget(FieldState& field) {
  field.XX = static_cast<std::int16_t>(field.TWidth / 2);
  const int half_height = field.THeight / 2;
  field.YY = static_cast<float>(half_height);
}

void LayOutField(FieldState& field, Surface& surface) {
  surface.SetPenWidth(3);
  surface.SetScaleMode(3);
  field.MirrorSize = 50;
  ReadScreenSize(field, surface);
  surface.SetTextColour(White);
  CentreTarget(field);

  // The side pivots stand two and a half mirror half-lengths either side of the centre one.
  const auto pivot_y = static_cast<std::int16_t>(field.THeight - BottomMargin);
  const auto spacing = static_cast<std::int16_t>(field.MirrorSize * 2.5);
  field.RefMirrorX1 = field.XX;
  field.RefMirrorY1 = pivot_y;
  field.MirrorX2 = static_cast<std::int16_t>(field.XX - spacing);
  field.MirrorY2 = pivot_y;
  field.MirrorX3 = static_cast<std::int16_t>(field.XX + spacing);
  field.MirrorY3 = pivot_y;

  // x runs from the centre pivot to the side pivot, y from the side pivot to the target: with the
  // side mirrors' angle formula this aims each of them at the target.
  const double target_y = field.YY;
  field.ThetaA = Bearing(field.MirrorX2 - field.RefMirrorX1, target_y - field.MirrorY2);
  field.ThetaB = Bearing(field.MirrorX3 - field.RefMirrorX1, target_y - field.MirrorY3);
}

}  // namespace sunmirrors
