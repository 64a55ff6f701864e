// The field drawn at a scale onto a canvas of device pixels: the field keeps working in logical
// pixels, the unit pointer positions come in, and a scaled output shows the picture at its
// logical size with every one of its own pixels.
#pragma once

#include <memory>
#include <string>

#include "field/surface.h"
#include "window/canvas/canvas_surface.h"
#include "window/canvas/font.h"

namespace sunmirrors {

// The font the text is printed in at this scale: fitted to the field's line times the scale.
Font FontAtScale(const FontFile& file, double scale);

class ScaledSurface final : public Surface {
 public:
  // A black canvas of this size in device pixels, at this many device pixels to a logical one;
  // the font is the one for that scale. The screen size, in logical pixels, is the canvas's size
  // divided by the scale until told otherwise. Every canvas it makes keeps its pixels in memory
  // the lender lends, where it lends any. Throws std::runtime_error when SDL cannot make it.
  ScaledSurface(int device_width, int device_height, double scale, Font font,
                PixelLender lender = {});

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
  double Scale() const { return scale_; }
  bool Ended() const { return canvas_->Ended(); }

  // The screen size Metrics reports, in logical pixels.
  void SetScreenSize(int width, int height);

  // The canvas takes this size in device pixels at this scale. At the same scale it grows,
  // keeping what was drawn; at another it is a new black canvas, since the picture so far was
  // drawn for other pixels and the field's black erasing would no longer cover it. Either way
  // nothing is drawn until the next frame.
  void FitCanvas(int device_width, int device_height, double scale);

 private:
  float Device(double logical) const;
  // Where a figure's point falls in device pixels.
  float Centre(double logical) const;
  // The last device pixel of the logical pixel's block.
  float DeviceEnd(double logical) const;

  PixelLender lender_;
  std::unique_ptr<CanvasSurface> canvas_;
  FontFile font_file_;
  double scale_;
  int screen_width_;
  int screen_height_;
  int pen_width_ = 1;
  Colour text_colour_ = 0;
};

}  // namespace sunmirrors
