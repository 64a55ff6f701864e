#include "bench/wine_floor/gdi_surface.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>

#include "bench/floor/screen_segment.h"

namespace sunmirrors::gdi {
namespace {

constexpr int TwipsPerPixel = 15;
constexpr int PixelScaleMode = 3;
// The strip the message is printed on: nothing printed reaches below it.
constexpr RECT Strip{0, 0, 1024, 13};
constexpr int TextHeight = 13;

int Coordinate(double v) {
  return static_cast<int>(std::clamp<long>(std::lround(v), std::numeric_limits<short>::min(),
                                           std::numeric_limits<short>::max()));
}

// The surface's colours are laid out as GDI's: red in the low byte.
COLORREF ColourRef(Colour colour) {
  return RGB(RedOf(colour), GreenOf(colour), BlueOf(colour));
}

}  // namespace

GdiSurface::GdiSurface(HDC dc, int screen_width, int screen_height)
    : dc_(dc), width_(screen_width), height_(screen_height), clip_(CreateRectRgn(0, 0, 0, 0)) {
  font_ = CreateFontW(TextHeight, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                      OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, NONANTIALIASED_QUALITY,
                      DEFAULT_PITCH | FF_SWISS, nullptr);
  if (font_ == nullptr || clip_ == nullptr) {
    throw std::runtime_error("cannot make the font or the clip region");
  }
  SelectObject(dc_, font_);
  SetBkMode(dc_, TRANSPARENT);
  SetTextAlign(dc_, TA_TOP | TA_LEFT | TA_NOUPDATECP);
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc_, &metrics);
  line_height_ = metrics.tmHeight;
}

GdiSurface::~GdiSurface() {
  SelectObject(dc_, GetStockObject(BLACK_PEN));
  SelectObject(dc_, GetStockObject(BLACK_BRUSH));
  SelectObject(dc_, GetStockObject(SYSTEM_FONT));
  SelectClipRgn(dc_, nullptr);
  for (const auto& [colour, pen] : pens_) {
    DeleteObject(pen);
  }
  for (const auto& [colour, brush] : brushes_) {
    DeleteObject(brush);
  }
  DeleteObject(font_);
  DeleteObject(clip_);
}

HPEN GdiSurface::Pen(Colour colour) {
  for (const auto& [known, pen] : pens_) {
    if (known == colour) {
      return pen;
    }
  }
  // Width 0: a cosmetic one-pixel pen, GDI's own fast line code.
  HPEN pen = CreatePen(PS_SOLID, 0, ColourRef(colour));
  pens_.emplace_back(colour, pen);
  return pen;
}

HBRUSH GdiSurface::Brush(Colour colour) {
  for (const auto& [known, brush] : brushes_) {
    if (known == colour) {
      return brush;
    }
  }
  HBRUSH brush = CreateSolidBrush(ColourRef(colour));
  brushes_.emplace_back(colour, brush);
  return brush;
}

void GdiSurface::SetPenWidth(int pixels) {
  pen_width_ = std::max(1, pixels);
}

void GdiSurface::SetScaleMode(int mode) {
  if (mode != PixelScaleMode) {
    throw std::invalid_argument("the GDI surface draws in pixels only (scale mode 3)");
  }
}

void GdiSurface::SetTextColour(Colour colour) {
  SetTextColor(dc_, ColourRef(colour));
}

ScreenMetrics GdiSurface::Metrics() {
  return {static_cast<float>(width_ * TwipsPerPixel), static_cast<float>(height_ * TwipsPerPixel),
          TwipsPerPixel, TwipsPerPixel};
}

void GdiSurface::Segment(float x1, float y1, float x2, float y2, Colour colour) {
  const std::optional<PixelSegment> ends = OnScreen(x1, y1, x2, y2, width_, height_, pen_width_);
  if (!ends) {
    return;
  }
  const auto xa = static_cast<int>(ends->x1);
  const auto ya = static_cast<int>(ends->y1);
  const auto xb = static_cast<int>(ends->x2);
  const auto yb = static_cast<int>(ends->y2);
  const int dx = xb - xa;
  const int dy = yb - ya;
  const bool x_major = std::abs(dx) >= std::abs(dy);
  const int major = x_major ? dx : dy;
  const int minor = x_major ? dy : dx;
  SelectObject(dc_, Pen(colour));
  // A band of one-pixel lines across the minor axis, as the canvas draws a wide pen.
  const int low = -(pen_width_ - 1) / 2;
  if (minor == 0) {
    // A straight line is a run of pixels; GDI leaves out the end it is drawn to.
    for (int offset = low; offset < low + pen_width_; ++offset) {
      if (x_major) {
        MoveToEx(dc_, std::min(xa, xb), ya + offset, nullptr);
        LineTo(dc_, std::max(xa, xb) + 1, ya + offset);
      } else {
        MoveToEx(dc_, xa + offset, std::min(ya, yb), nullptr);
        LineTo(dc_, xa + offset, std::max(ya, yb) + 1);
      }
    }
    return;
  }
  // Where a line runs exactly between two pixels the canvas's lines (SDL's) take the one nearer
  // the end, GDI the same one whichever way it is drawn. Drawn instead towards a far point whose
  // slope leans towards the end by less than half a pixel over the line, every pixel is SDL's;
  // GDI's clipping, which keeps a clipped line's pixels, stops it at the end.
  const long lengths = 2L * std::abs(major);
  const long far_major = lengths * major;
  const long far_minor = lengths * minor + (minor < 0 ? -1 : 1);
  if (x_major) {
    SetRectRgn(clip_, std::min(xa, xb), 0, std::max(xa, xb) + 1, height_);
  } else {
    SetRectRgn(clip_, 0, std::min(ya, yb), width_, std::max(ya, yb) + 1);
  }
  SelectClipRgn(dc_, clip_);
  for (int offset = low; offset < low + pen_width_; ++offset) {
    if (x_major) {
      MoveToEx(dc_, xa, ya + offset, nullptr);
      LineTo(dc_, static_cast<int>(xa + far_major), static_cast<int>(ya + offset + far_minor));
    } else {
      MoveToEx(dc_, xa + offset, ya, nullptr);
      LineTo(dc_, static_cast<int>(xa + offset + far_minor), static_cast<int>(ya + far_major));
    }
  }
  SelectClipRgn(dc_, nullptr);
}

void GdiSurface::Fill(int left, int top, int right, int bottom, Colour colour) {
  const RECT area{left, top, right + 1, bottom + 1};
  FillRect(dc_, &area, Brush(colour));
}

void GdiSurface::Box(float x1, float y1, float x2, float y2, Colour colour) {
  if (!std::isfinite(x1) || !std::isfinite(y1) || !std::isfinite(x2) || !std::isfinite(y2)) {
    return;
  }
  auto column = [this](float x) { return Coordinate(std::clamp<double>(x, -1, width_)); };
  auto row = [this](float y) { return Coordinate(std::clamp<double>(y, -1, height_)); };
  Fill(std::min(column(x1), column(x2)), std::min(row(y1), row(y2)),
       std::max(column(x1), column(x2)), std::max(row(y1), row(y2)), colour);
}

void GdiSurface::Point(float x, float y, Colour colour) {
  const double margin = pen_width_ + 2;
  if (!(x >= -margin && x <= width_ - 1 + margin && y >= -margin && y <= height_ - 1 + margin)) {
    return;
  }
  const int low = -(pen_width_ - 1) / 2;
  const int left = Coordinate(x) + low;
  const int top = Coordinate(y) + low;
  Fill(left, top, left + pen_width_ - 1, top + pen_width_ - 1, colour);
}

void GdiSurface::SetPrintPosition(float x, float y) {
  print_x_ = x;
  print_y_ = y;
}

void GdiSurface::PrintLine(std::string_view text) {
  if (!text.empty() && std::isfinite(print_x_) && std::isfinite(print_y_)) {
    ExtTextOutA(dc_, Coordinate(print_x_), Coordinate(print_y_), ETO_CLIPPED, &Strip, text.data(),
                static_cast<UINT>(text.size()), nullptr);
  }
  print_x_ = 0;
  print_y_ += static_cast<float>(line_height_);
}

}  // namespace sunmirrors::gdi
