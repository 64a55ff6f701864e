// A surface that draws nothing and keeps every call with its arguments, for tests and fuzzing.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "field/surface.h"

namespace sunmirrors {

struct Call {
  enum class Op {
    PenWidth,
    ScaleMode,
    TextColour,
    Metrics,
    Segment,
    Box,
    Point,
    PrintPosition,
    PrintLine,
    Yield,
    End,
  };
  Op op = Op::Yield;
  float x1 = 0;  // also the point of Point and PrintPosition
  float y1 = 0;
  float x2 = 0;
  float y2 = 0;
  Colour colour = 0;
  int value = 0;  // PenWidth, ScaleMode
  std::string text;
};

std::ostream& operator<<(std::ostream& out, const Call& call);

// Calls as recorded, for building expected sequences.
Call OpCall(Call::Op op);
Call ValueCall(Call::Op op, int value);
Call ColourCall(Call::Op op, Colour colour);
Call SegmentCall(float x1, float y1, float x2, float y2, Colour colour);
Call BoxCall(float x1, float y1, float x2, float y2, Colour colour);
Call PointCall(float x, float y, Colour colour);
Call PrintPositionCall(float x, float y);
Call PrintLineCall(std::string_view text);

// Makes the call again on another surface; figures are drawn in the given colour instead.
void Replay(const Call& call, Surface& surface, Colour figure_colour);

class RecordingSurface final : public Surface {
 public:
  // The screen size in pixels that Metrics reports, at 15 twips per pixel.
  RecordingSurface(int width, int height) : width_(width), height_(height) {}

  void SetScreenSize(int width, int height) {
    width_ = width;
    height_ = height;
  }

  void SetPenWidth(int pixels) override;
  void SetScaleMode(int mode) override;
  void SetTextColour(Colour colour) override;
  ScreenMetrics Metrics() override;
  void Segment(float x1, float y1, float x2, float y2, Colour colour) override;
  void Box(float x1, float y1, float x2, float y2, Colour colour) override;
  void Point(float x, float y, Colour colour) override;
  void SetPrintPosition(float x, float y) override;
  void PrintLine(std::string_view text) override;
  void Yield() override;
  void End() override;

  std::vector<Call> calls;

 private:
  int width_;
  int height_;
};

}  // namespace sunmirrors
