/*
 * Turns each surface call into a Call record appended to calls, in the order made, and can print
 * such a record or issue it again on another surface. The overrides build their records with the
 * same functions that serve for expected sequences, so both sides fill the same fields. Those
 * functions are layered: OpCall sets the operation, ValueCall and ColourCall add one field, and
 * Corners adds coordinates for the figure builders. Replay goes the other way, from record to
 * call.
 */
#include "tests/support/recording_surface.h"

namespace sunmirrors {

std::ostream& operator<<(std::ostream& out, const Call& call) {
  switch (call.op) {
    case Call::Op::PenWidth:
      return out << "PenWidth(" << call.value << ")";
    case Call::Op::ScaleMode:
      return out << "ScaleMode(" << call.value << ")";
    case Call::Op::TextColour:
      return out << "TextColour(" << call.colour << ")";
    case Call::Op::Metrics:
      return out << "Metrics()";
    case Call::Op::Segment:
      return out << "Segment(" << call.x1 << ", " << call.y1 << ", " << call.x2 << ", " << call.y2
                 << ", " << call.colour << ")";
    case Call::Op::Box:
      return out << "Box(" << call.x1 << ", " << call.y1 << ", " << call.x2 << ", " << call.y2
                 << ", " << call.colour << ")";
    case Call::Op::Point:
      return out << "Point(" << call.x1 << ", " << call.y1 << ", " << call.colour << ")";
    case Call::Op::PrintPosition:
      return out << "PrintPosition(" << call.x1 << ", " << call.y1 << ")";
    case Call::Op::PrintLine:
      return out << "PrintLine(\"" << call.text << "\")";
    case Call::Op::Yield:
      return out << "Yield()";
    case Call::Op::End:
      return out << "End()";
  }
  // Reached only when op holds a value outside the enumerators; nothing is printed then.
  return out;
}

Call OpCall(Call::Op op) {
  // Fields the operation does not use keep their defaults. CallsNear compares every field whatever
  // the operation, so a leftover value in one would make equal calls differ.
  Call call;
  call.op = op;
  return call;
}
Call ValueCall(Call::Op op, int value) {
  Call call = OpCall(op);
  call.value = value;
  return call;
}
Call ColourCall(Call::Op op, Colour colour) {
  Call call = OpCall(op);
  call.colour = colour;
  return call;
}
namespace {
Call Corners(Call::Op op, float x1, float y1, float x2, float y2, Colour colour) {
  Call call = ColourCall(op, colour);
  call.x1 = x1;
  call.y1 = y1;
  call.x2 = x2;
  call.y2 = y2;
  return call;
}
}  // namespace
Call SegmentCall(float x1, float y1, float x2, float y2, Colour colour) {
  return Corners(Call::Op::Segment, x1, y1, x2, y2, colour);
}
Call BoxCall(float x1, float y1, float x2, float y2, Colour colour) {
  return Corners(Call::Op::Box, x1, y1, x2, y2, colour);
}
Call PointCall(float x, float y, Colour colour) {
  // A point has no second corner; the zeros match the defaults of x2 and y2.
  return Corners(Call::Op::Point, x, y, 0, 0, colour);
}
Call PrintPositionCall(float x, float y) {
  return Corners(Call::Op::PrintPosition, x, y, 0, 0, 0);
}
Call PrintLineCall(std::string_view text) {
  Call call = OpCall(Call::Op::PrintLine);
  // Copies the characters into the record, so it stays valid after the caller's buffer is gone.
  call.text = text;
  return call;
}

void Replay(const Call& call, Surface& surface, Colour figure_colour) {
  switch (call.op) {
    case Call::Op::PenWidth:
      return surface.SetPenWidth(call.value);
    case Call::Op::ScaleMode:
      return surface.SetScaleMode(call.value);
    case Call::Op::TextColour:
      // The given colour replaces the text colour too; call.colour is not read anywhere in Replay.
      return surface.SetTextColour(figure_colour);
    // The result is dropped, but the query is still made, so a recording target logs it as well.
    case Call::Op::Metrics:
      (void)surface.Metrics();
      return;
    case Call::Op::Segment:
      return surface.Segment(call.x1, call.y1, call.x2, call.y2, figure_colour);
    case Call::Op::Box:
      return surface.Box(call.x1, call.y1, call.x2, call.y2, figure_colour);
    case Call::Op::Point:
      return surface.Point(call.x1, call.y1, figure_colour);
    case Call::Op::PrintPosition:
      return surface.SetPrintPosition(call.x1, call.y1);
    case Call::Op::PrintLine:
      return surface.PrintLine(call.text);
    case Call::Op::Yield:
      return surface.Yield();
    case Call::Op::End:
      return surface.End();
  }
}

void RecordingSurface::SetPenWidth(int pixels) {
  calls.push_back(ValueCall(Call::Op::PenWidth, pixels));
}
void RecordingSurface::SetScaleMode(int mode) {
  calls.push_back(ValueCall(Call::Op::ScaleMode, mode));
}
void RecordingSurface::SetTextColour(Colour colour) {
  calls.push_back(ColourCall(Call::Op::TextColour, colour));
}
// Works from the size held at the time of the call, so SetScreenSize affects later queries; the
// record itself holds no size. A 1024 x 768 screen gives 15360 x 11520 twips.
ScreenMetrics RecordingSurface::Metrics() {
  calls.push_back(OpCall(Call::Op::Metrics));
  constexpr float TwipsPerPixel = 15;
  return {static_cast<float>(width_) * TwipsPerPixel, static_cast<float>(height_) * TwipsPerPixel,
          TwipsPerPixel, TwipsPerPixel};
}
void RecordingSurface::Segment(float x1, float y1, float x2, float y2, Colour colour) {
  calls.push_back(SegmentCall(x1, y1, x2, y2, colour));
}
void RecordingSurface::Box(float x1, float y1, float x2, float y2, Colour colour) {
  calls.push_back(BoxCall(x1, y1, x2, y2, colour));
}
void RecordingSurface::Point(float x, float y, Colour colour) {
  calls.push_back(PointCall(x, y, colour));
}
void RecordingSurface::SetPrintPosition(float x, float y) {
  calls.push_back(PrintPositionCall(x, y));
}
void RecordingSurface::PrintLine(std::string_view text) {
  calls.push_back(PrintLineCall(text));
}
void RecordingSurface::Yield() {
  calls.push_back(OpCall(Call::Op::Yield));
}
void RecordingSurface::End() {
  calls.push_back(OpCall(Call::Op::End));
}

}  // namespace sunmirrors
