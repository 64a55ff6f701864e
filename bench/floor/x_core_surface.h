// The picture drawn by the X server itself: a surface over core X requests on one window, with no
// pixels held by the client. The floor the program's own window is measured against.
#pragma once

#include <X11/Xlib.h>

#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "field/surface.h"

namespace sunmirrors::xcore {

class XCoreSurface final : public Surface {
 public:
  // Draws on the window, which covers a screen of the given size. Throws std::runtime_error when
  // the server has no core font to print with.
  XCoreSurface(Display* display, Window window, int screen_width, int screen_height);
  ~XCoreSurface() override;
  XCoreSurface(const XCoreSurface&) = delete;
  XCoreSurface& operator=(const XCoreSurface&) = delete;
  XCoreSurface(XCoreSurface&&) = delete;
  XCoreSurface& operator=(XCoreSurface&&) = delete;

  void SetPenWidth(int pixels) override;
  void SetScaleMode(int mode) override;
  void SetTextColour(Colour colour) override;
  ScreenMetrics Metrics() override;
  void Segment(float x1, float y1, float x2, float y2, Colour colour) override;
  void Box(float x1, float y1, float x2, float y2, Colour colour) override;
  void Point(float x, float y, Colour colour) override;
  void SetPrintPosition(float x, float y) override;
  void PrintLine(std::string_view text) override;
  // The event loop flushes once every waiting event has been drawn.
  void Yield() override {}
  void End() override { ended_ = true; }

  bool Ended() const { return ended_; }

 private:
  // One graphics context per colour: switching colours then costs no request.
  GC Pen(Colour colour);
  unsigned long PixelOf(Colour colour) const;

  Display* display_;
  Window window_;
  int width_;
  int height_;
  XFontStruct* font_ = nullptr;
  std::vector<std::pair<Colour, GC>> pens_;
  GC text_ = nullptr;
  int pen_width_ = 1;
  Colour text_colour_ = 0;
  float print_x_ = 0;
  float print_y_ = 0;
  bool ended_ = false;
};

}  // namespace sunmirrors::xcore
