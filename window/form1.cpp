/*
 * Draws one whole frame within each pointer move or press, at that event's position.
 * Form_Initialize has to come first, as it lays out the field_ that every frame hands to the
 * mirrors.
 */
#include "window/form1.h"

#include <utility>

#include "field/layout.h"
#include "field/mirrors.h"
#include "field/palette.h"

namespace sunmirrors {
namespace {

constexpr std::int16_t EscKey = 27;
// The strip the message is printed on is cleared to this corner whatever the screen's width.
constexpr float StripRight = 1023;
// Box corners are inclusive, so this clears rows 0 to 12, the 13 of PrintLineHeight.
constexpr float StripBottom = 12;
constexpr const char* ExitMessage = "Press Esc key to EXIT";

}  // namespace

Form1::Form1(std::unique_ptr<Surface> surface) : surface_(std::move(surface)) {}

void Form1::Form_Initialize() {
  LayOutField(field_, *surface_);
}

void Form1::Form_MouseMove(std::int16_t Button, std::int16_t /*Shift*/, float X, float Y) {
  Main(X, Y, Button);
}

void Form1::Form_MouseDown(std::int16_t Button, std::int16_t /*Shift*/, float X, float Y) {
  Main(X, Y, Button);
}

void Form1::Form_KeyPress(std::int16_t KeyAscii) {
  if (KeyAscii == EscKey) {
    surface_->End();
  }
}

void Form1::Main(float X, float Y, std::int16_t /*Button*/) {
  // Blanked before the mirrors and printed after them, so the message ends up on top of whatever
  // they draw there.
  surface_->Box(0, 0, StripRight, StripBottom, Black);
  Mirror1(field_, *surface_, X, Y);
  Mirror2(field_, *surface_, X, Y);
  Mirror3(field_, *surface_, X, Y);
  surface_->SetPrintPosition(0, 0);
  surface_->PrintLine(ExitMessage);
  surface_->Yield();
}

}  // namespace sunmirrors
