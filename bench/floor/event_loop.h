// The floors' event loop: every event already read is drawn, then the batch is shown at once.
#pragma once

#include <X11/Xlib.h>

#include <functional>

#include "window/form1.h"

namespace sunmirrors::xcore {

class EventLoop {
 public:
  struct Hooks {
    std::function<void()> before_drawing;  // once a batch has events, before the first
    std::function<void()> show;            // after a batch that had events
    std::function<bool()> ended;
  };

  EventLoop(Display* display, Form1& form, Hooks hooks)
      : display_(display), form_(form), hooks_(std::move(hooks)) {}

  // Until Esc or an ending signal; returns the number of frames drawn.
  long Run(int signals);

 private:
  void Handle(XEvent& event);

  Display* display_;
  Form1& form_;
  Hooks hooks_;
  long frames_ = 0;
};

// A descriptor that becomes readable when SIGTERM or SIGINT arrives, instead of a handler.
int EndingSignals();
// Prints the frames drawn where SUNMIRRORS_FRAME_COUNT=1 asks for them.
void PrintFrames(long frames);

}  // namespace sunmirrors::xcore
