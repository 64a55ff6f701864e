// The drawing surface: the few operations the picture is drawn with and the screen is measured by.
#pragma once

#include <cstdint>
#include <string_view>

namespace sunmirrors {

// A 24-bit RGB colour: red + 256 * green + 65536 * blue.
using Colour = std::uint32_t;

constexpr Colour Rgb(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
  return Colour{red} | (Colour{green} << 8U) | (Colour{blue} << 16U);
}
constexpr std::uint8_t RedOf(Colour c) {
  return static_cast<std::uint8_t>(c & 0xFFU);
}
constexpr std::uint8_t GreenOf(Colour c) {
  return static_cast<std::uint8_t>((c >> 8U) & 0xFFU);
}
constexpr std::uint8_t BlueOf(Colour c) {
  return static_cast<std::uint8_t>((c >> 16U) & 0xFFU);
}

// The screen's size in twips (1/1440 inch) and twips per pixel. Surfaces report whole numbers of
// twips per pixel, so width / twips-per-pixel is exactly the width in pixels.
struct ScreenMetrics {
  float WidthTwips = 0;
  float HeightTwips = 0;
  float TwipsPerPixelX = 0;
  float TwipsPerPixelY = 0;
};

// Coordinates are pixels (x right, y down, origin top-left) and cross this boundary as floats.
// Nothing is ever erased: a figure drawn again in black covers exactly the pixels it covered.
class Surface {
 public:
  Surface() = default;
  Surface(const Surface&) = delete;
  Surface& operator=(const Surface&) = delete;
  Surface(Surface&&) = delete;
  Surface& operator=(Surface&&) = delete;
  virtual ~Surface() = default;

  // Start-up attributes, set once before anything is drawn.
  virtual void SetPenWidth(int pixels) = 0;  // width of segments and points
  virtual void SetScaleMode(int mode) = 0;   // 3: coordinates are pixels
  virtual void SetTextColour(Colour colour) = 0;

  virtual ScreenMetrics Metrics() = 0;

  virtual void Segment(float x1, float y1, float x2, float y2, Colour colour) = 0;
  // Paints the rectangle spanned by the two corners (inclusive) solid in the colour.
  virtual void Box(float x1, float y1, float x2, float y2, Colour colour) = 0;
  virtual void Point(float x, float y, Colour colour) = 0;

  // The next printed line starts with its top-left corner here.
  virtual void SetPrintPosition(float x, float y) = 0;
  // Draws the text at the print position, then moves the position to the start of the next line.
  virtual void PrintLine(std::string_view text) = 0;

  // Lets every waiting event be handled; a surface may do that once the frame has returned.
  virtual void Yield() = 0;
  // Stops the program: nothing is drawn or handled afterwards.
  virtual void End() = 0;
};

}  // namespace sunmirrors
