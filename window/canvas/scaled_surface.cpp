#include "window/canvas/scaled_surface.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <utility>

namespace sunmirrors {
namespace {

constexpr int TwipsPerPixel = 15;
// Scaling a far-off end must not make it infinite: the canvas clips finite ends and drops others.
constexpr double FarAway = std::numeric_limits<float>::max();

// A length in device pixels, never less than one.
int DevicePixels(int logical_pixels, double scale) {
  return std::max(1, static_cast<int>(std::lround(logical_pixels * scale)));
}

int LogicalPixels(int device_pixels, double scale) {
  return std::max(1, static_cast<int>(std::lround(device_pixels / scale)));
}

double CheckedScale(double scale) {
  if (!std::isfinite(scale) || scale <= 0) {
    throw std::invalid_argument("a scale must be a positive number of device pixels");
  }
  return scale;
}

}  // namespace

Font FontAtScale(const FontFile& file, double scale) {
  return {file, DevicePixels(PrintLineHeight, scale)};
}

ScaledSurface::ScaledSurface(int device_width, int device_height, double scale, Font font,
                             PixelLender lender)
    : lender_(std::move(lender)), font_file_(font.File()), scale_(CheckedScale(scale)) {
  canvas_ = std::make_unique<CanvasSurface>(device_width, device_height, std::move(font), lender_);
  screen_width_ = LogicalPixels(device_width, scale_);
  screen_height_ = LogicalPixels(device_height, scale_);
}

void ScaledSurface::SetPenWidth(int pixels) {
  pen_width_ = pixels;
  canvas_->SetPenWidth(DevicePixels(pixels, scale_));
}

void ScaledSurface::SetTextColour(Colour colour) {
  text_colour_ = colour;
  canvas_->SetTextColour(colour);
}

ScreenMetrics ScaledSurface::Metrics() {
  return {static_cast<float>(screen_width_ * TwipsPerPixel),
          static_cast<float>(screen_height_ * TwipsPerPixel), TwipsPerPixel, TwipsPerPixel};
}

void ScaledSurface::SetScreenSize(int width, int height) {
  screen_width_ = width;
  screen_height_ = height;
}

// In double: at scale 1 every coordinate comes back exactly as it was given.
float ScaledSurface::Device(double logical) const {
  return static_cast<float>(std::clamp(logical * scale_, -FarAway, FarAway));
}

// A logical pixel's point stands for the device pixel its pen's band is centred on: at a whole
// scale the band, the scale times as wide, then covers exactly the blocks of the logical band.
// The canvas centres an even band half a pixel past its point, so at scale 2 that is the block's
// top-left pixel, at scale 3 its middle one.
float ScaledSurface::Centre(double logical) const {
  return static_cast<float>(
      std::clamp(logical * scale_ + std::floor((scale_ - 1) / 2), -FarAway, FarAway));
}

void ScaledSurface::Segment(float x1, float y1, float x2, float y2, Colour colour) {
  canvas_->Segment(Centre(x1), Centre(y1), Centre(x2), Centre(y2), colour);
}

float ScaledSurface::DeviceEnd(double logical) const {
  return static_cast<float>(std::clamp((logical + 1) * scale_ - 1, -FarAway, FarAway));
}

void ScaledSurface::Point(float x, float y, Colour colour) {
  canvas_->Point(Centre(x), Centre(y), colour);
}

// The corners are inclusive: the far one reaches to the end of its logical pixel's block.
void ScaledSurface::Box(float x1, float y1, float x2, float y2, Colour colour) {
  const double left = std::min(x1, x2);
  const double right = std::max(x1, x2);
  const double top = std::min(y1, y2);
  const double bottom = std::max(y1, y2);
  canvas_->Box(Device(left), Device(top), DeviceEnd(right), DeviceEnd(bottom), colour);
}

void ScaledSurface::SetPrintPosition(float x, float y) {
  canvas_->SetPrintPosition(Device(x), Device(y));
}

void ScaledSurface::FitCanvas(int device_width, int device_height, double scale) {
  if (CheckedScale(scale) == scale_) {
    canvas_->GrowTo(device_width, device_height);
    return;
  }
  auto canvas = std::make_unique<CanvasSurface>(device_width, device_height,
                                                FontAtScale(font_file_, scale), lender_);
  if (canvas_->Ended()) {
    canvas->End();
  }
  canvas_ = std::move(canvas);
  scale_ = scale;
  SetPenWidth(pen_width_);
  SetTextColour(text_colour_);
}

}  // namespace sunmirrors
