// What the frame cycle reads of its window: the buffer's size in device pixels and their scale.
#pragma once

#include <SDL3/SDL.h>

namespace sunmirrors {

class WindowPixels {
 public:
  // The size of the window's buffer in device pixels.
  virtual SDL_Point PixelSize() const = 0;
  // Device pixels to one of the desktop's.
  virtual double PixelScale() const = 0;

 protected:
  WindowPixels() = default;
  ~WindowPixels() = default;
  WindowPixels(const WindowPixels&) = default;
  WindowPixels& operator=(const WindowPixels&) = default;
  WindowPixels(WindowPixels&&) = default;
  WindowPixels& operator=(WindowPixels&&) = default;
};

}  // namespace sunmirrors
