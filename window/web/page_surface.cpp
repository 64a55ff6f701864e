#include "window/web/page_surface.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace sunmirrors {
namespace {

constexpr int TwipsPerPixel = 15;
// Scaling a far-off end must not make it infinite: the canvas clips finite ends and drops others.
constexpr double FarAway = std::numeric_limits<float>::max();

// Every drawing operation treats the channels alike, so the exchange is exact.
constexpr Colour InPageOrder(Colour colour) {
  return Rgb(BlueOf(colour), GreenOf(colour), RedOf(colour));
}

}  // namespace

PageSurface::PageSurface(std::unique_ptr<CanvasSurface> canvas, double ratio, int screen_width,
                         int screen_height)
    : canvas_(std::move(canvas)),
      ratio_(ratio),
      screen_width_(screen_width),
      screen_height_(screen_height) {}

void PageSurface::SetPenWidth(int pixels) {
  pen_width_ = pixels;
  canvas_->SetPenWidth(DevicePixels(pixels, ratio_));
}

void PageSurface::SetTextColour(Colour colour) {
  text_colour_ = colour;
  canvas_->SetTextColour(InPageOrder(colour));
}

float PageSurface::Device(float field) const {
  return static_cast<float>(std::clamp(field * ratio_, -FarAway, FarAway));
}

ScreenMetrics PageSurface::Metrics() {
  return {static_cast<float>(screen_width_ * TwipsPerPixel),
          static_cast<float>(screen_height_ * TwipsPerPixel), TwipsPerPixel, TwipsPerPixel};
}

void PageSurface::SetScreenSize(int width, int height) {
  screen_width_ = width;
  screen_height_ = height;
}

// A field pixel's point stands for the top-left device pixel of its block: with an odd pen the
// band around it then covers exactly the blocks the field pixel's band covers.
void PageSurface::Segment(float x1, float y1, float x2, float y2, Colour colour) {
  canvas_->Segment(Device(x1), Device(y1), Device(x2), Device(y2), InPageOrder(colour));
}

void PageSurface::Point(float x, float y, Colour colour) {
  canvas_->Point(Device(x), Device(y), InPageOrder(colour));
}

// The corners are inclusive: the far one reaches to the end of its field pixel's block.
void PageSurface::Box(float x1, float y1, float x2, float y2, Colour colour) {
  const float left = std::min(x1, x2);
  const float right = std::max(x1, x2);
  const float top = std::min(y1, y2);
  const float bottom = std::max(y1, y2);
  canvas_->Box(Device(left), Device(top), Device(right + 1) - 1, Device(bottom + 1) - 1,
               InPageOrder(colour));
}

void PageSurface::SetPrintPosition(float x, float y) {
  canvas_->SetPrintPosition(Device(x), Device(y));
}

void PageSurface::Replace(std::unique_ptr<CanvasSurface> canvas, double ratio) {
  canvas_ = std::move(canvas);
  ratio_ = ratio;
  SetPenWidth(pen_width_);
  SetTextColour(text_colour_);
}

}  // namespace sunmirrors
