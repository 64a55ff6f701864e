// The field on the page's canvas: coordinates, pen and print position multiplied by the device
// pixel ratio, so the picture keeps its size and gains detail; and colours drawn with red and blue
// exchanged, so that the canvas's ARGB8888 pixels are the R, G, B, A bytes the page shows as they
// are, with no conversion.
#pragma once

#include <memory>

#include "field/surface.h"
#include "window/sdl/canvas_surface.h"
#include "window/web/viewport.h"

namespace sunmirrors {

class PageSurface final : public Surface {
 public:
  // The canvas is in device pixels; the screen, the unit the field works in, in field pixels.
  PageSurface(std::unique_ptr<CanvasSurface> canvas, double ratio, int screen_width,
              int screen_height);

  void SetPenWidth(int pixels) override;
  void SetScaleMode(int mode) override { canvas_->SetScaleMode(mode); }
  void SetTextColour(Colour colour) override;
  ScreenMetrics Metrics() override;
  void Segment(float x1, float y1, float x2, float y2, Colour colour) override;
  void Box(float x1, float y1, float x2, float y2, Colour colour) override;
  void Point(float x, float y, Colour colour) override;
  void SetPrintPosition(float x, float y) override;
  void PrintLine(std::string_view text) override { canvas_->PrintLine(text); }
  void Yield() override { canvas_->Yield(); }
  void End() override { canvas_->End(); }

  CanvasSurface& Canvas() { return *canvas_; }
  double Ratio() const { return ratio_; }
  void SetScreenSize(int width, int height);

  // Draws on this canvas at another ratio from now on, with the same pen and text colour.
  void Replace(std::unique_ptr<CanvasSurface> canvas, double ratio);

 private:
  float Device(float field) const;

  std::unique_ptr<CanvasSurface> canvas_;
  double ratio_;
  int screen_width_;
  int screen_height_;
  int pen_width_ = 1;
  Colour text_colour_ = 0;
};

}  // namespace sunmirrors
