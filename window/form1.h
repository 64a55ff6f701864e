// The program's one window: owns the mirror field and the surface it draws on, and turns each
// pointer event into one frame of drawing and the Esc key into the end.
#pragma once

#include <cstdint>
#include <memory>

#include "field/field_state.h"
#include "field/surface.h"

namespace sunmirrors {

class Form1 {
 public:
  explicit Form1(std::unique_ptr<Surface> surface);

  // Runs once, before the window is first shown.
  void Form_Initialize();
  // Button and Shift are the button and modifier state; the frame uses neither.
  void Form_MouseMove(std::int16_t Button, std::int16_t Shift, float X, float Y);
  void Form_MouseDown(std::int16_t Button, std::int16_t Shift, float X, float Y);
  // Ends the program on Esc (27); any other character does nothing.
  void Form_KeyPress(std::int16_t KeyAscii);

  // One frame: blank the status strip, turn and draw the three mirrors, print the message, yield.
  void Main(float X, float Y, std::int16_t Button);

  const FieldState& Field() const { return field_; }
  Surface& Canvas() { return *surface_; }

 private:
  std::unique_ptr<Surface> surface_;
  FieldState field_;
};

}  // namespace sunmirrors
