#include "bench/floor/x_core_surface.h"

#include "bench/floor/screen_segment.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>

namespace sunmirrors::xcore {
namespace {

constexpr int TwipsPerPixel = 15;
constexpr int PixelScaleMode = 3;
// The server's own fixed font: every X server has it built in, so nothing is searched for.
constexpr const char* CoreFont = "fixed";

// Core requests carry 16-bit coordinates; everything drawn has been clipped near the screen.
short Coordinate(double v) {
  return static_cast<short>(std::clamp<long>(std::lround(v), std::numeric_limits<short>::min(),
                                             std::numeric_limits<short>::max()));
}

// Places an 8-bit channel under a visual's mask.
unsigned long Channel(std::uint8_t value, unsigned long mask) {
  if (mask == 0) {
    return 0;
  }
  const int shift = std::countr_zero(mask);
  const int bits = std::popcount(mask);
  const unsigned long scaled = bits >= 8 ? static_cast<unsigned long>(value) << (bits - 8)
                                         : static_cast<unsigned long>(value) >> (8 - bits);
  return (scaled << shift) & mask;
}

}  // namespace

XCoreSurface::XCoreSurface(Display* display, Window window, int screen_width, int screen_height)
    : display_(display), window_(window), width_(screen_width), height_(screen_height) {
  font_ = XLoadQueryFont(display_, CoreFont);
  if (font_ == nullptr) {
    throw std::runtime_error(std::string("the X server has no font named ") + CoreFont);
  }
}

XCoreSurface::~XCoreSurface() {
  for (const auto& [colour, gc] : pens_) {
    XFreeGC(display_, gc);
  }
  if (text_ != nullptr) {
    XFreeGC(display_, text_);
  }
  XFreeFont(display_, font_);
}

unsigned long XCoreSurface::PixelOf(Colour colour) const {
  const Visual* visual = DefaultVisual(display_, DefaultScreen(display_));
  return Channel(RedOf(colour), visual->red_mask) | Channel(GreenOf(colour), visual->green_mask) |
         Channel(BlueOf(colour), visual->blue_mask);
}

GC XCoreSurface::Pen(Colour colour) {
  for (const auto& [known, gc] : pens_) {
    if (known == colour) {
      return gc;
    }
  }
  XGCValues values{};
  values.foreground = PixelOf(colour);
  // Zero-width lines: the server's own fast line code, whose pixels depend on the ends alone.
  values.line_width = 0;
  values.graphics_exposures = False;
  GC gc = XCreateGC(display_, window_, GCForeground | GCLineWidth | GCGraphicsExposures, &values);
  pens_.emplace_back(colour, gc);
  return gc;
}

void XCoreSurface::SetPenWidth(int pixels) {
  pen_width_ = std::max(1, pixels);
}

void XCoreSurface::SetScaleMode(int mode) {
  if (mode != PixelScaleMode) {
    throw std::invalid_argument("the core surface draws in pixels only (scale mode 3)");
  }
}

void XCoreSurface::SetTextColour(Colour colour) {
  text_colour_ = colour;
  XGCValues values{};
  values.foreground = PixelOf(colour);
  values.font = font_->fid;
  values.graphics_exposures = False;
  const unsigned long mask = GCForeground | GCFont | GCGraphicsExposures;
  if (text_ == nullptr) {
    text_ = XCreateGC(display_, window_, mask, &values);
  } else {
    XChangeGC(display_, text_, mask, &values);
  }
}

ScreenMetrics XCoreSurface::Metrics() {
  return {static_cast<float>(width_ * TwipsPerPixel), static_cast<float>(height_ * TwipsPerPixel),
          TwipsPerPixel, TwipsPerPixel};
}

void XCoreSurface::Segment(float x1, float y1, float x2, float y2, Colour colour) {
  const std::optional<PixelSegment> ends = OnScreen(x1, y1, x2, y2, width_, height_, pen_width_);
  if (!ends) {
    return;
  }
  const auto xa = static_cast<short>(ends->x1);
  const auto ya = static_cast<short>(ends->y1);
  const auto xb = static_cast<short>(ends->x2);
  const auto yb = static_cast<short>(ends->y2);
  // A band of one-pixel lines across the minor axis, as the canvas draws a wide pen: the same
  // pixels as the program's lines. Xvfb draws them far faster than one line of line_width 3 (mi's
  // wide-line polygons): a 10,000-move flood at 1920x1080 took 375 ms against 1,755 ms, at
  // 3840x2160 820 ms against 4,427 ms, and one move after rest 0.20 against 0.60 ms at 3840x2160.
  GC pen = Pen(colour);
  const bool x_major = std::abs(xb - xa) >= std::abs(yb - ya);
  const int low = -(pen_width_ - 1) / 2;
  for (int offset = low; offset < low + pen_width_; ++offset) {
    const auto across = [offset](short v) { return static_cast<short>(v + offset); };
    if (x_major) {
      XDrawLine(display_, window_, pen, xa, across(ya), xb, across(yb));
    } else {
      XDrawLine(display_, window_, pen, across(xa), ya, across(xb), yb);
    }
  }
}

void XCoreSurface::Box(float x1, float y1, float x2, float y2, Colour colour) {
  if (!std::isfinite(x1) || !std::isfinite(y1) || !std::isfinite(x2) || !std::isfinite(y2)) {
    return;
  }
  auto column = [this](float x) { return Coordinate(std::clamp<double>(x, -1, width_)); };
  auto row = [this](float y) { return Coordinate(std::clamp<double>(y, -1, height_)); };
  const int left = std::min(column(x1), column(x2));
  const int right = std::max(column(x1), column(x2));
  const int top = std::min(row(y1), row(y2));
  const int bottom = std::max(row(y1), row(y2));
  XFillRectangle(display_, window_, Pen(colour), left, top,
                 static_cast<unsigned int>(right - left + 1),
                 static_cast<unsigned int>(bottom - top + 1));
}

void XCoreSurface::Point(float x, float y, Colour colour) {
  const double margin = pen_width_ + 2;
  if (!(x >= -margin && x <= width_ - 1 + margin && y >= -margin && y <= height_ - 1 + margin)) {
    return;
  }
  const int low = -(pen_width_ - 1) / 2;
  XFillRectangle(display_, window_, Pen(colour), Coordinate(x) + low, Coordinate(y) + low,
                 static_cast<unsigned int>(pen_width_), static_cast<unsigned int>(pen_width_));
}

void XCoreSurface::SetPrintPosition(float x, float y) {
  print_x_ = x;
  print_y_ = y;
}

void XCoreSurface::PrintLine(std::string_view text) {
  if (text_ == nullptr) {
    SetTextColour(text_colour_);
  }
  if (!text.empty() && std::isfinite(print_x_) && std::isfinite(print_y_)) {
    XDrawString(display_, window_, text_, Coordinate(print_x_),
                Coordinate(print_y_ + static_cast<float>(font_->ascent)), text.data(),
                static_cast<int>(text.size()));
  }
  print_x_ = 0;
  print_y_ += static_cast<float>(font_->ascent + font_->descent);
}

}  // namespace sunmirrors::xcore
