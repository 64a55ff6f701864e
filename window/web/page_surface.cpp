/*
 * Colours pass through InPageOrder once on their way to the scaled surface, while coordinates go
 * on unchanged.
 */
#include "window/web/page_surface.h"

#include <utility>

namespace sunmirrors {
namespace {

// Every drawing operation treats the channels alike, so the exchange is exact.
constexpr Colour InPageOrder(Colour colour) {
  // The exchange lies in the argument order: red 255, green 128, blue 0 becomes red 0, green 128,
  // blue 255. A second pass would undo it, so a colour must be converted only once.
  return Rgb(BlueOf(colour), GreenOf(colour), RedOf(colour));
}

}  // namespace

PageSurface::PageSurface(int device_width, int device_height, double ratio, Font font,
                         int screen_width, int screen_height)
    : scaled_(device_width, device_height, ratio, std::move(font)) {
  scaled_.SetScreenSize(screen_width, screen_height);
}

void PageSurface::SetTextColour(Colour colour) {
  scaled_.SetTextColour(InPageOrder(colour));
}

void PageSurface::Segment(float x1, float y1, float x2, float y2, Colour colour) {
  scaled_.Segment(x1, y1, x2, y2, InPageOrder(colour));
}

void PageSurface::Box(float x1, float y1, float x2, float y2, Colour colour) {
  scaled_.Box(x1, y1, x2, y2, InPageOrder(colour));
}

void PageSurface::Point(float x, float y, Colour colour) {
  scaled_.Point(x, y, InPageOrder(colour));
}

}  // namespace sunmirrors
