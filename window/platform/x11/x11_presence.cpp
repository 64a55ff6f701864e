#include "window/platform/x11/x11_presence.h"

#include <X11/Xlib-xcb.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/sync.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <optional>
#include <vector>

namespace sunmirrors {
namespace {

// How long after the window is mapped (again, when a window manager comes or goes and frames it
// or lets it go) the focus is taken back from whoever takes it: a window manager that starts
// focuses a window of its own last.
constexpr std::chrono::seconds FocusWatch(5);
// The first look after a request, doubled each time up to the last.
constexpr int FirstLook = 50;
constexpr int LastLook = 1000;

// The server's SERVERTIME counter, which alarms can wait on; nullopt without one.
std::optional<XSyncCounter> ServerTime(Display* display) {
  int count = 0;
  XSyncSystemCounter* counters = XSyncListSystemCounters(display, &count);
  std::optional<XSyncCounter> found;
  for (int i = 0; i < count && !found; ++i) {
    if (std::strcmp(counters[i].name, "SERVERTIME") == 0) {
      found = counters[i].counter;
    }
  }
  if (counters != nullptr) {
    XSyncFreeSystemCounterList(counters);
  }
  return found;
}

}  // namespace

X11Presence::X11Presence(Display* display, unsigned long window)
    : display_(display),
      window_(window),
      active_atom_(XInternAtom(display, "_NET_ACTIVE_WINDOW", False)),
      wm_state_atom_(XInternAtom(display, "WM_STATE", False)),
      net_state_atom_(XInternAtom(display, "_NET_WM_STATE", False)),
      hidden_atom_(XInternAtom(display, "_NET_WM_STATE_HIDDEN", False)),
      full_atom_(XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", False)) {
  int event_base = 0;
  int error_base = 0;
  int major = 0;
  int minor = 0;
  if (XSyncQueryExtension(display_, &event_base, &error_base) != 0 &&
      XSyncInitialize(display_, &major, &minor) != 0) {
    if (const std::optional<XSyncCounter> counter = ServerTime(display_)) {
      servertime_ = *counter;
      alarm_event_ = event_base + XSyncAlarmNotify;
    }
  }
}

X11Presence::~X11Presence() {
  if (alarm_ != 0) {
    XSyncDestroyAlarm(display_, alarm_);
    XFlush(display_);
  }
}

void X11Presence::Show() {
  shown_ = true;
  // Not SDL's own show, which would wait for the MapNotify without limit, while a window manager
  // that is starting may take the request and never map the window. SDL marks the window shown
  // when it reads the MapNotify.
  XMapRaised(display_, window_);
  WatchFocus();
  Arm(FirstLook);
  XFlush(display_);
}

void X11Presence::TakeNotice(const XEvent& event) {
  switch (event.type) {
    case MapNotify:
      if (event.xmap.window == window_) {
        mapped_ = true;
        visible_ = true;
        AskFullScreen();
        WatchFocus();
        Settle();
      }
      break;
    case UnmapNotify:
      if (event.xunmap.window == window_) {
        // A window manager taking a mapped window into its frame unmaps it and maps it again;
        // SDL then takes that MapNotify out of the queue unseen, with the ReparentNotify.
        visible_ = Reparenting(event);
        if (visible_) {
          WatchFocus();
          Settle();
        }
      }
      break;
    case FocusIn:
    case FocusOut:
      if (event.xfocus.window == window_ && event.xfocus.mode != NotifyGrab &&
          event.xfocus.mode != NotifyUngrab && event.xfocus.detail != NotifyInferior &&
          event.xfocus.detail != NotifyPointer) {
        focused_ = event.type == FocusIn;
        if (!focused_ && Clock::now() < watch_until_) {
          Settle();
        }
      }
      break;
    case PropertyNotify:
      last_time_ = event.xproperty.time;
      if (event.xproperty.window == window_ &&
          (event.xproperty.atom == net_state_atom_ || event.xproperty.atom == wm_state_atom_)) {
        // Minimised: the window manager says so (openbox in _NET_WM_STATE first) before it
        // takes the focus away and unmaps the window, which is then the user's doing.
        iconic_ = IsIconic();
      } else if (event.xproperty.window == DefaultRootWindow(display_) &&
                 event.xproperty.atom == active_atom_) {
        Settle();
      }
      break;
    default:
      if (alarm_event_ >= 0 && event.type == alarm_event_) {
        const auto& alarm = reinterpret_cast<const XSyncAlarmNotifyEvent&>(event);
        if (alarm.alarm == alarm_) {
          last_time_ = alarm.time;
          Settle();
        }
      }
      break;
  }
}

void X11Presence::Settle() {
  if (!shown_) {
    return;
  }
  // Only requests without replies: another client may hold the server meanwhile, and the program
  // must not stop for it. What is known comes from the notices.
  bool look_again = false;
  if (!mapped_) {
    // A window manager may have lost the request while it started: the timed looks ask again.
    // Unmapped after it was mapped is minimised, which is the user's.
    XMapRaised(display_, window_);
    look_again = true;
  } else if (visible_ && !iconic_ && !focused_ && Clock::now() < watch_until_) {
    AskFocus();
    look_again = true;
  }
  if (look_again) {
    Arm(std::min(LastLook, FirstLook << std::min(tries_, 5)));
    ++tries_;
  }
  XFlush(display_);
}

void X11Presence::AskFocus() {
  TellWindowManager(active_atom_, {1, static_cast<long>(last_time_)});  // from the application
  // Checked, and its error thrown away unread: the window is not viewable until a window
  // manager maps its frame, and Xlib's handler would end the program over the error.
  xcb_connection_t* connection = XGetXCBConnection(display_);
  const xcb_void_cookie_t cookie = xcb_set_input_focus_checked(
      connection, XCB_INPUT_FOCUS_PARENT, static_cast<xcb_window_t>(window_), XCB_CURRENT_TIME);
  xcb_discard_reply(connection, cookie.sequence);
}

void X11Presence::AskFullScreen() {
  // Add, from the application.
  TellWindowManager(net_state_atom_, {1, static_cast<long>(full_atom_), 0, 1});
}

void X11Presence::TellWindowManager(unsigned long type, std::initializer_list<long> data) {
  // To a window manager, where one runs; without one, nobody takes it.
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window_;
  event.xclient.message_type = type;
  event.xclient.format = 32;
  std::copy(data.begin(), data.end(), std::begin(event.xclient.data.l));
  XSendEvent(display_, DefaultRootWindow(display_), False,
             SubstructureRedirectMask | SubstructureNotifyMask, &event);
}

bool X11Presence::Reparenting(const XEvent& unmap) const {
  // Looks through what has come without taking anything out: the predicate never accepts.
  struct Look {
    const XUnmapEvent* unmap;
    bool found;
  } look{&unmap.xunmap, false};
  XEvent unused{};
  XCheckIfEvent(
      display_, &unused,
      [](Display*, XEvent* event, XPointer arg) -> Bool {
        auto* look = reinterpret_cast<Look*>(arg);
        look->found = look->found || (event->type == ReparentNotify &&
                                      event->xreparent.window == look->unmap->window &&
                                      event->xreparent.serial == look->unmap->serial);
        return False;
      },
      reinterpret_cast<XPointer>(&look));
  return look.found;
}

bool X11Presence::IsIconic() const {
  // Xlib hands 32-bit properties over as longs.
  const std::vector<long> wm_state = Longs(wm_state_atom_, 1);
  const std::vector<long> net_state = Longs(net_state_atom_, 64);
  return (!wm_state.empty() && wm_state[0] == IconicState) ||
         std::find(net_state.begin(), net_state.end(), static_cast<long>(hidden_atom_)) !=
             net_state.end();
}

std::vector<long> X11Presence::Longs(unsigned long property, long most) const {
  Atom type = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long left = 0;
  unsigned char* data = nullptr;
  std::vector<long> values;
  if (XGetWindowProperty(display_, window_, property, 0, most, False, AnyPropertyType, &type,
                         &format, &count, &left, &data) == Success &&
      data != nullptr) {
    if (format == 32) {
      const auto* longs = reinterpret_cast<const long*>(data);
      values.assign(longs, longs + count);
    }
    XFree(data);
  }
  return values;
}

void X11Presence::WatchFocus() {
  watch_until_ = Clock::now() + FocusWatch;
  tries_ = 0;
}

void X11Presence::Arm(int milliseconds) {
  if (alarm_event_ < 0) {
    return;
  }
  XSyncAlarmAttributes attributes{};
  attributes.trigger.counter = servertime_;
  attributes.trigger.value_type = XSyncRelative;
  XSyncIntToValue(&attributes.trigger.wait_value, milliseconds);
  attributes.trigger.test_type = XSyncPositiveComparison;
  XSyncIntToValue(&attributes.delta, 0);
  attributes.events = True;
  const unsigned long mask = XSyncCACounter | XSyncCAValueType | XSyncCAValue | XSyncCATestType |
                             XSyncCADelta | XSyncCAEvents;
  if (alarm_ == 0) {
    alarm_ = XSyncCreateAlarm(display_, mask, &attributes);
  } else {
    XSyncChangeAlarm(display_, alarm_, mask, &attributes);
  }
}

}  // namespace sunmirrors
