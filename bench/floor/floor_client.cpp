// floor_client: the mirror field drawn by the X server itself through core requests, with no
// pixels in the client: the fastest an X11 client can show a frame, which the program is measured
// against. Esc, SIGTERM or SIGINT ends it; SUNMIRRORS_FRAME_COUNT=1 prints the frames drawn. It
// keeps no picture, so what a covering window hides is lost: nothing covers it under the bench.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>
#include <sys/signalfd.h>
#include <unistd.h>
#include <csignal>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <stdexcept>
#include <utility>

#include "bench/floor/full_screen_window.h"
#include "bench/floor/x_core_surface.h"
#include "window/form1.h"

namespace sunmirrors::xcore {
namespace {

// Button and modifier bits as Form1's handlers take them.
std::int16_t ButtonsHeld(unsigned int state) {
  std::int16_t held = 0;
  held |= (state & Button1Mask) != 0 ? 1 : 0;
  held |= (state & Button3Mask) != 0 ? 2 : 0;
  held |= (state & Button2Mask) != 0 ? 4 : 0;
  return held;
}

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

// A descriptor that becomes readable when SIGTERM or SIGINT arrives, instead of a handler.
int EndingSignals() {
  sigset_t ending;
  sigemptyset(&ending);
  sigaddset(&ending, SIGTERM);
  sigaddset(&ending, SIGINT);
  if (sigprocmask(SIG_BLOCK, &ending, nullptr) != 0) {
    throw std::runtime_error("cannot block SIGTERM");
  }
  const int fd = signalfd(-1, &ending, SFD_CLOEXEC);
  if (fd < 0) {
    throw std::runtime_error("cannot wait for SIGTERM");
  }
  return fd;
}

class EventLoop {
 public:
  EventLoop(Display* display, XCoreSurface& surface, Form1& form)
      : display_(display), surface_(surface), form_(form) {}

  // Returns the number of frames drawn.
  long Run(int signals) {
    pollfd wait[2] = {{ConnectionNumber(display_), POLLIN, 0}, {signals, POLLIN, 0}};
    for (;;) {
      // Every event already read is drawn, then the whole batch goes to the server at once.
      while (XEventsQueued(display_, QueuedAfterReading) > 0) {
        XEvent event;
        XNextEvent(display_, &event);
        Handle(event);
        if (surface_.Ended()) {
          return frames_;
        }
      }
      XFlush(display_);
      // A flush that had to wait for the server reads what it sent meanwhile into the queue, where
      // poll cannot see it.
      if (XEventsQueued(display_, QueuedAfterReading) > 0) {
        continue;
      }
      if (poll(wait, 2, -1) < 0 && errno != EINTR) {
        throw std::runtime_error("cannot wait for events");
      }
      if (wait[1].revents != 0) {
        return frames_;
      }
    }
  }

 private:
  void Handle(XEvent& event) {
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
          form_.Form_KeyPress(static_cast<std::int16_t>(static_cast<unsigned char>(typed[0])));
        }
        break;
      }
      default:
        break;
    }
  }

  Display* display_;
  XCoreSurface& surface_;
  Form1& form_;
  long frames_ = 0;
};

int Run() {
  const int signals = EndingSignals();
  FullScreenWindow window;
  auto owned = std::make_unique<XCoreSurface>(window.Connection(), window.Id(), window.Width(),
                                              window.Height());
  XCoreSurface& surface = *owned;
  Form1 form(std::move(owned));
  form.Form_Initialize();
  window.Show();
  const long frames = EventLoop(window.Connection(), surface, form).Run(signals);
  close(signals);
  const char* count = std::getenv("SUNMIRRORS_FRAME_COUNT");
  if (count != nullptr && std::strcmp(count, "1") == 0) {
    std::printf("frames: %ld\n", frames);
  }
  return 0;
}

}  // namespace
}  // namespace sunmirrors::xcore

int main() {
  try {
    return sunmirrors::xcore::Run();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "floor_client: %s\n", e.what());
    return 1;
  }
}
