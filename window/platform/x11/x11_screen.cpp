#include "window/platform/x11/x11_screen.h"

#include <poll.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <X11/extensions/Xrandr.h>

#include <algorithm>
#include <array>
#include <iterator>
#include <memory>
#include <stdexcept>

namespace sunmirrors {
namespace {

// XInput's major opcode, else -1. SDL has asked for version 2 already, and the server refuses a
// second, different request for it on the same connection.
int InputOpcode(Display* display) {
  int opcode = 0;
  int event = 0;
  int error = 0;
  return XQueryExtension(display, "XInputExtension", &opcode, &event, &error) == True ? opcode : -1;
}

// Asked of the server: Xlib's own idea of the screen's size is as old as the connection.
SDL_Rect WholeScreen(Display* display) {
  Window root = 0;
  int x = 0;
  int y = 0;
  unsigned int width = 0;
  unsigned int height = 0;
  unsigned int border = 0;
  unsigned int depth = 0;
  XGetGeometry(display, DefaultRootWindow(display), &root, &x, &y, &width, &height, &border,
               &depth);
  return {0, 0, static_cast<int>(width), static_cast<int>(height)};
}

// RandR 1.5's monitors: what window managers make a full-screen window cover.
std::vector<Monitor> Monitors(Display* display) {
  std::vector<Monitor> found;
  int event_base = 0;
  int error_base = 0;
  int major = 0;
  int minor = 0;
  if (XRRQueryExtension(display, &event_base, &error_base) == False ||
      XRRQueryVersion(display, &major, &minor) == 0 || major * 100 + minor < 105) {
    return found;
  }
  int count = 0;
  XRRMonitorInfo* monitors = XRRGetMonitors(display, DefaultRootWindow(display), True, &count);
  for (int i = 0; i < count; ++i) {
    const XRRMonitorInfo& m = monitors[i];
    if (m.width > 0 && m.height > 0) {
      found.push_back({{m.x, m.y, m.width, m.height}, m.primary != 0});
    }
  }
  XRRFreeMonitors(monitors);
  return found;
}

int Overlap(const SDL_Rect& a, const SDL_Rect& b) {
  SDL_Rect common{0, 0, 0, 0};
  return SDL_GetRectIntersection(&a, &b, &common) ? common.w * common.h : 0;
}

}  // namespace

std::optional<SDL_Rect> MonitorUnder(const std::vector<Monitor>& monitors, SDL_Point pointer) {
  for (const Monitor& m : monitors) {
    if (SDL_PointInRect(&pointer, &m.area)) {
      return m.area;
    }
  }
  for (const Monitor& m : monitors) {
    if (m.primary) {
      return m.area;
    }
  }
  if (monitors.empty()) {
    return std::nullopt;
  }
  return monitors.front().area;
}

std::optional<SDL_Rect> MonitorHolding(const std::vector<Monitor>& monitors, const SDL_Rect& area) {
  const auto most =
      std::max_element(monitors.begin(), monitors.end(), [&](const Monitor& a, const Monitor& b) {
        return Overlap(a.area, area) < Overlap(b.area, area);
      });
  if (most == monitors.end()) {
    return std::nullopt;
  }
  return most->area;
}

std::optional<SDL_Rect> X11StartArea() {
  const std::unique_ptr<Display, int (*)(Display*)> display(XOpenDisplay(nullptr), XCloseDisplay);
  if (!display) {
    return std::nullopt;
  }
  Window root = 0;
  Window child = 0;
  SDL_Point pointer{0, 0};
  SDL_Point in_window{0, 0};
  unsigned int buttons = 0;
  XQueryPointer(display.get(), DefaultRootWindow(display.get()), &root, &child, &pointer.x,
                &pointer.y, &in_window.x, &in_window.y, &buttons);
  return MonitorUnder(Monitors(display.get()), pointer).value_or(WholeScreen(display.get()));
}

X11Screen X11Screen::Of(SDL_Window& window) {
  const SDL_PropertiesID properties = SDL_GetWindowProperties(&window);
  auto* display = static_cast<Display*>(
      SDL_GetPointerProperty(properties, SDL_PROP_WINDOW_X11_DISPLAY_POINTER, nullptr));
  const auto xwindow = static_cast<unsigned long>(
      SDL_GetNumberProperty(properties, SDL_PROP_WINDOW_X11_WINDOW_NUMBER, 0));
  if (display == nullptr || xwindow == 0) {
    throw std::runtime_error("cannot show the window: SDL's window is not an X11 one");
  }
  int event_base = 0;
  int error_base = 0;
  if (XRRQueryExtension(display, &event_base, &error_base) == False) {
    return {display, xwindow, -1, InputOpcode(display)};
  }
  // A superset of what SDL itself selects on the root (its output changes only). The server
  // keeps the first selection of a client on a window and ignores a later one: only taking it
  // back first lets this one count.
  XRRSelectInput(display, DefaultRootWindow(display), 0);
  XRRSelectInput(display, DefaultRootWindow(display),
                 RRScreenChangeNotifyMask | RROutputChangeNotifyMask | RRCrtcChangeNotifyMask);
  return {display, xwindow, event_base, InputOpcode(display)};
}

void X11Screen::PaintBackgroundBlack() const {
  XSetWindowBackground(display_, window_, BlackPixel(display_, DefaultScreen(display_)));
  XFlush(display_);
}

void X11Screen::WithdrawFrameSync() const {
  const Atom sync = XInternAtom(display_, "_NET_WM_SYNC_REQUEST", False);
  Atom* offered = nullptr;
  int count = 0;
  if (XGetWMProtocols(display_, window_, &offered, &count) == 0) {
    return;
  }
  std::vector<Atom> kept;
  std::copy_if(offered, offered + count, std::back_inserter(kept),
               [sync](Atom protocol) { return protocol != sync; });
  XFree(offered);
  if (static_cast<int>(kept.size()) != count) {
    XSetWMProtocols(display_, window_, kept.data(), static_cast<int>(kept.size()));
  }
  // kwin goes by the counter alone.
  XDeleteProperty(display_, window_, XInternAtom(display_, "_NET_WM_SYNC_REQUEST_COUNTER", False));
}

void X11Screen::RetellState() const {
  const Atom state = XInternAtom(display_, "_NET_WM_STATE", False);
  // Appending nothing changes nothing, and the server tells of the property all the same.
  XChangeProperty(display_, window_, state, XA_ATOM, 32, PropModeAppend, nullptr, 0);
  XFlush(display_);
}

void X11Screen::AskFullScreen() const {
  const Atom state = XInternAtom(display_, "_NET_WM_STATE", False);
  const Atom full_screen = XInternAtom(display_, "_NET_WM_STATE_FULLSCREEN", False);
  const Atom off_task_bar = XInternAtom(display_, "_NET_WM_STATE_SKIP_TASKBAR", False);
  Atom type = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long left = 0;
  unsigned char* data = nullptr;
  std::vector<Atom> atoms;
  if (XGetWindowProperty(display_, window_, state, 0, 64, False, XA_ATOM, &type, &format, &count,
                         &left, &data) == Success &&
      data != nullptr) {
    if (type == XA_ATOM && format == 32) {
      const auto* held = reinterpret_cast<const Atom*>(data);
      atoms.assign(held, held + count);
    }
    XFree(data);
  }
  for (const Atom wanted : {full_screen, off_task_bar}) {
    if (std::find(atoms.begin(), atoms.end(), wanted) == atoms.end()) {
      atoms.push_back(wanted);
    }
  }
  XChangeProperty(display_, window_, state, XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(atoms.data()),
                  static_cast<int>(atoms.size()));
  XFlush(display_);
}

bool X11Screen::IsChange(const XEvent& event) const {
  // Xvfb tells of a new size through its CRTC's change alone, without a screen change notice.
  return event_base_ >= 0 &&
         (event.type == event_base_ + RRScreenChangeNotify || event.type == event_base_ + RRNotify);
}

void X11Screen::UpdateConfiguration(const XEvent& event) {
  XEvent copy = event;
  XRRUpdateConfiguration(&copy);
}

int X11Screen::Depth() const {
  XWindowAttributes attributes{};
  XGetWindowAttributes(display_, window_, &attributes);
  return attributes.depth;
}

bool X11Screen::IsDeviceMotion(const XEvent& event) const {
  if (input_opcode_ < 0) {
    return false;
  }
  const XGenericEventCookie& cookie = event.xcookie;
  return cookie.type == GenericEvent && cookie.extension == input_opcode_ &&
         cookie.evtype == XI_RawMotion;
}

void X11Screen::StopDeviceMotion() const {
  if (input_opcode_ < 0) {
    return;
  }
  unsigned char none[XIMaskLen(XI_LASTEVENT)] = {};
  XIEventMask mask{XIAllMasterDevices, sizeof none, none};
  XISelectEvents(display_, DefaultRootWindow(display_), &mask, 1);
  XFlush(display_);
}

SDL_Rect X11Screen::AreaFor(const SDL_Rect& area) const {
  if (event_base_ < 0) {
    return WholeScreen(display_);
  }
  return MonitorHolding(Monitors(display_), area).value_or(WholeScreen(display_));
}

void X11Screen::WaitForEvents(int also) const {
  // Sends what is waiting to go out, and takes in what has come: nothing may sit unread in
  // Xlib's or xcb's queue while the program sleeps.
  if (XEventsQueued(display_, QueuedAfterFlush) > 0) {
    return;
  }
  std::array<pollfd, 2> wanted{{{ConnectionNumber(display_), POLLIN, 0}, {also, POLLIN, 0}}};
  poll(wanted.data(), wanted.size(), -1);
}

void X11Screen::Cover(const SDL_Rect& area) const {
  XMoveResizeWindow(display_, window_, area.x, area.y, static_cast<unsigned int>(area.w),
                    static_cast<unsigned int>(area.h));
  XFlush(display_);
}

}  // namespace sunmirrors
