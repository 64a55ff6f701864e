// The field on the page's canvas: the desktop's scaled surface at the device pixel ratio, with
// red and blue exchanged, so that the canvas's ARGB8888 pixels are the R, G, B, A bytes the page
// shows as they are, with no conversion.
#pragma once

#include "field/surface.h"
#include "window/canvas/canvas_surface.h"
#include "window/canvas/font.h"
#include "window/canvas/scaled_surface.h"

namespace sunmirrors {

class PageSurface final : public Surface {
 public:
  // A black canvas of this many device pixels at this ratio, with the font for that ratio; the
  // screen, the unit the field works in, in CSS pixels.
  PageSurface(int device_width, int device_height, double ratio, Font font, int screen_width,
              int screen_height);

  void SetPenWidth(int pixels) override { scaled_.SetPenWidth(pixels); }
  void SetScaleMode(int mode) override { scaled_.SetScaleMode(mode); }
  void SetTextColour(Colour colour) override;
  ScreenMetrics Metrics() override { return scaled_.Metrics(); }
  void Segment(float x1, float y1, float x2, float y2, Colour colour) override;
  void Box(float x1, float y1, float x2, float y2, Colour colour) override;
  void Point(float x, float y, Colour colour) override;
  void SetPrintPosition(float x, float y) override { scaled_.SetPrintPosition(x, y); }
  void PrintLine(std::string_view text) override { scaled_.PrintLine(text); }
  void Yield() override { scaled_.Yield(); }
  void End() override { scaled_.End(); }

  CanvasSurface& Canvas() { return scaled_.Canvas(); }
  double Ratio() const { return scaled_.Scale(); }
  void SetScreenSize(int width, int height) { scaled_.SetScreenSize(width, height); }
  // The canvas takes this size at this ratio: it grows at the same ratio, and is a new black one
  // at another, with the same pen and text colour.
  void Fit(int device_width, int device_height, double ratio) {
    scaled_.FitCanvas(device_width, device_height, ratio);
  }

 private:
  ScaledSurface scaled_;
};

}  // namespace sunmirrors
