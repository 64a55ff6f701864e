#include "bench/floor/full_screen_window.h"

#include <X11/Xatom.h>
#include <unistd.h>

#include <stdexcept>

namespace sunmirrors::xcore {

FullScreenWindow::FullScreenWindow() : display_(XOpenDisplay(nullptr)) {
  if (display_ == nullptr) {
    throw std::runtime_error("cannot open the display named by DISPLAY");
  }
  const int screen = DefaultScreen(display_);
  width_ = DisplayWidth(display_, screen);
  height_ = DisplayHeight(display_, screen);
  XSetWindowAttributes attributes{};
  // The server paints the black itself on mapping: the client sends no pixels for it.
  attributes.background_pixel = BlackPixel(display_, screen);
  attributes.override_redirect = True;
  attributes.event_mask = PointerMotionMask | ButtonPressMask | KeyPressMask;
  window_ =
      XCreateWindow(display_, RootWindow(display_, screen), 0, 0, static_cast<unsigned int>(width_),
                    static_cast<unsigned int>(height_), 0, CopyFromParent, InputOutput,
                    CopyFromParent, CWBackPixel | CWOverrideRedirect | CWEventMask, &attributes);
  // Lets the bench find this process's window, as it finds the program's.
  const long pid = getpid();
  XChangeProperty(display_, window_, XInternAtom(display_, "_NET_WM_PID", False), XA_CARDINAL, 32,
                  PropModeReplace, reinterpret_cast<const unsigned char*>(&pid), 1);
}

FullScreenWindow::~FullScreenWindow() {
  XDestroyWindow(display_, window_);
  XCloseDisplay(display_);
}

void FullScreenWindow::Show() {
  XMapRaised(display_, window_);
  XFlush(display_);
}

}  // namespace sunmirrors::xcore
