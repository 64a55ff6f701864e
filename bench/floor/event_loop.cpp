/*
 * Drains X events in batches, passes each motion, button or key event to the form, and sleeps in
 * poll when nothing is queued. The hooks bracket a batch: one runs before its first event, one
 * after its last, and one is asked after each event whether to stop. The signal descriptor shares
 * the poll, so a blocked signal ends the loop through the same return path as the form does.
 */
#include "bench/floor/event_loop.h"

#include <X11/Xutil.h>
#include <poll.h>
#include <sys/signalfd.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace sunmirrors::xcore {
namespace {

// Button and modifier bits as Form1's handlers take them.
std::int16_t ButtonsHeld(unsigned int state) {
  // Left and right held together give 1 | 2 = 3.
  std::int16_t held = 0;
  held |= (state & Button1Mask) != 0 ? 1 : 0;
  held |= (state & Button3Mask) != 0 ? 2 : 0;
  held |= (state & Button2Mask) != 0 ? 4 : 0;
  return held;
}

// Other buttons, such as the wheel's, give 0, yet the press still reaches the form and counts as a
// frame.
std::int16_t ButtonPressed(unsigned int button) {
  switch (button) {
    case Button1:
      return 1;
    case Button3:
      return 2;
    case Button2:
      return 4;
    default:
      return 0;
  }
}

std::int16_t ShiftState(unsigned int state) {
  std::int16_t shift = 0;
  shift |= (state & ShiftMask) != 0 ? 1 : 0;
  shift |= (state & ControlMask) != 0 ? 2 : 0;
  shift |= (state & Mod1Mask) != 0 ? 4 : 0;
  return shift;
}

}  // namespace

long EventLoop::Run(int signals) {
  pollfd wait[2] = {{ConnectionNumber(display_), POLLIN, 0}, {signals, POLLIN, 0}};
  for (;;) {
    bool drawn = false;
    while (XEventsQueued(display_, QueuedAfterReading) > 0) {
      if (!drawn) {
        hooks_.before_drawing();
        drawn = true;
      }
      XEvent event;
      XNextEvent(display_, &event);
      Handle(event);
      // Leaves at once: the rest of the batch stays queued and show is not called for it.
      if (hooks_.ended()) {
        return frames_;
      }
    }
    if (drawn) {
      hooks_.show();
    }
    // Reading the queue this way does not send buffered requests, so without the flush they could
    // sit unsent while poll sleeps.
    XFlush(display_);
    // A flush that had to wait for the server reads what it sent meanwhile into the queue, where
    // poll cannot see it.
    if (XEventsQueued(display_, QueuedAfterReading) > 0) {
      continue;
    }
    // No timeout. An interrupted poll leaves revents at zero, so the loop simply goes round again.
    if (poll(wait, 2, -1) < 0 && errno != EINTR) {
      throw std::runtime_error("cannot wait for events");
    }
    if (wait[1].revents != 0) {
      return frames_;
    }
  }
}

void EventLoop::Handle(XEvent& event) {
  switch (event.type) {
    case MotionNotify:
      ++frames_;
      form_.Form_MouseMove(ButtonsHeld(event.xmotion.state), ShiftState(event.xmotion.state),
                           static_cast<float>(event.xmotion.x),
                           static_cast<float>(event.xmotion.y));
      break;
    case ButtonPress:
      ++frames_;
      form_.Form_MouseDown(ButtonPressed(event.xbutton.button), ShiftState(event.xbutton.state),
                           static_cast<float>(event.xbutton.x),
                           static_cast<float>(event.xbutton.y));
      break;
    case KeyPress: {
      char typed[4] = {};
      if (XLookupString(&event.xkey, typed, sizeof typed, nullptr, nullptr) == 1) {
        // Going through unsigned char keeps bytes above 127 positive: 0xE9 arrives as 233, not
        // -23.
        form_.Form_KeyPress(static_cast<std::int16_t>(static_cast<unsigned char>(typed[0])));
      }
      break;
    }
    default:
      break;
  }
}

int EndingSignals() {
  sigset_t ending;
  sigemptyset(&ending);
  sigaddset(&ending, SIGTERM);
  sigaddset(&ending, SIGINT);
  // Unblocked, the signals would take their default action and kill the process before the
  // descriptor could report them.
  if (sigprocmask(SIG_BLOCK, &ending, nullptr) != 0) {
    throw std::runtime_error("cannot block SIGTERM");
  }
  const int fd = signalfd(-1, &ending, SFD_CLOEXEC);
  if (fd < 0) {
    throw std::runtime_error("cannot wait for SIGTERM");
  }
  return fd;
}

void PrintFrames(long frames) {
  const char* count = std::getenv("SUNMIRRORS_FRAME_COUNT");
  if (count != nullptr && std::strcmp(count, "1") == 0) {
    std::printf("frames: %ld\n", frames);
  }
}

}  // namespace sunmirrors::xcore
