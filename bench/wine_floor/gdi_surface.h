// The picture drawn by GDI straight onto a window's device context, with no pixels of the
// client's own: the floor the Windows program is measured against under Wine.
#pragma once

#include <windows.h>
// winbase.h's 16-bit leftover would take the surface's Yield for itself.
#undef Yield

#include <string_view>
#include <utility>
#include <vector>

#include "field/surface.h"

namespace sunmirrors::gdi {

class GdiSurface final : public Surface {
 public:
  // Draws on the window's own device context, which covers a screen of the given size.
  GdiSurface(HDC dc, int screen_width, int screen_height);
  ~GdiSurface() override;
  GdiSurface(const GdiSurface&) = delete;
  GdiSurface& operator=(const GdiSurface&) = delete;
  GdiSurface(GdiSurface&&) = delete;
  GdiSurface& operator=(GdiSurface&&) = delete;

  void SetPenWidth(int pixels) override;
  void SetScaleMode(int mode) override;
  void SetTextColour(Colour colour) override;
  ScreenMetrics Metrics() override;
  void Segment(float x1, float y1, float x2, float y2, Colour colour) override;
  void Box(float x1, float y1, float x2, float y2, Colour colour) override;
  void Point(float x, float y, Colour colour) override;
  void SetPrintPosition(float x, float y) override;
  void PrintLine(std::string_view text) override;
  // Wine shows what was drawn once the thread next finds its queue empty.
  void Yield() override {}
  void End() override { ended_ = true; }

  bool Ended() const { return ended_; }

 private:
  // One pen and one brush per colour, made once: a frame then creates no GDI object.
  HPEN Pen(Colour colour);
  HBRUSH Brush(Colour colour);
  void Fill(int left, int top, int right, int bottom, Colour colour);

  HDC dc_;
  int width_;
  int height_;
  HRGN clip_;  // reused for every line
  HFONT font_ = nullptr;
  std::vector<std::pair<Colour, HPEN>> pens_;
  std::vector<std::pair<Colour, HBRUSH>> brushes_;
  int pen_width_ = 1;
  int line_height_ = 0;
  float print_x_ = 0;
  float print_y_ = 0;
  bool ended_ = false;
};

}  // namespace sunmirrors::gdi
