// The floor's window: black, over the whole screen, with no window manager asked for anything.
#pragma once

#include <X11/Xlib.h>

namespace sunmirrors::xcore {

class FullScreenWindow {
 public:
  // Opens the display named by DISPLAY and makes the window, unmapped. Throws std::runtime_error.
  FullScreenWindow();
  ~FullScreenWindow();
  FullScreenWindow(const FullScreenWindow&) = delete;
  FullScreenWindow& operator=(const FullScreenWindow&) = delete;
  FullScreenWindow(FullScreenWindow&&) = delete;
  FullScreenWindow& operator=(FullScreenWindow&&) = delete;

  void Show();
  Display* Connection() const { return display_; }
  Window Id() const { return window_; }
  int Width() const { return width_; }
  int Height() const { return height_; }

 private:
  Display* display_ = nullptr;
  Window window_ = 0;
  int width_ = 0;
  int height_ = 0;
};

}  // namespace sunmirrors::xcore
