// Maps the X11 window without waiting for it, and has it shown and focused whatever the window
// manager does: one that is starting, one that loses the map request, one that comes later.
#pragma once

#include <chrono>
#include <initializer_list>
#include <vector>

using Display = struct _XDisplay;  // NOLINT(bugprone-reserved-identifier): Xlib's name
union _XEvent;                     // NOLINT(bugprone-reserved-identifier): Xlib's name

namespace sunmirrors {

class X11Presence {
 public:
  X11Presence(Display* display, unsigned long window);
  ~X11Presence();
  X11Presence(const X11Presence&) = delete;
  X11Presence& operator=(const X11Presence&) = delete;
  X11Presence(X11Presence&&) = delete;
  X11Presence& operator=(X11Presence&&) = delete;

  // Asks for the window to be mapped and returns at once.
  void Show();
  // Takes an event of the display's: the window's mapping and focus, and the server's own alarm
  // for the next look. A window manager that comes or goes shows in the first: it takes a mapped
  // window into its frame, or gives it back, which maps it again.
  void TakeNotice(const _XEvent& event);

 private:
  using Clock = std::chrono::steady_clock;

  // Asks again for what the notices say is still missing: the map, or the focus.
  void Settle();
  void AskFocus();
  // Asks a running window manager for full screen by message, as for a mapped window: one that
  // rewrites the state at the map (sway's Xwayland) may have missed the property set before it.
  void AskFullScreen();
  // Sends an EWMH client message about the window to the root, where a window manager listens.
  void TellWindowManager(unsigned long type, std::initializer_list<long> data);
  // Starts a time of watching the focus, from now.
  void WatchFocus();
  // Whether this unmap is a window manager's taking the window into its frame: a ReparentNotify
  // of the same request waits in the queue.
  bool Reparenting(const _XEvent& unmap) const;
  // Whether the window manager has minimised the window (ICCCM's WM_STATE, or EWMH's hidden).
  bool IsIconic() const;
  // Up to this many values of a 32-bit property of the window.
  std::vector<long> Longs(unsigned long property, long most) const;
  // Has the server wake the program after this many milliseconds, through the alarm.
  void Arm(int milliseconds);

  Display* display_;
  unsigned long window_;
  unsigned long active_atom_;     // _NET_ACTIVE_WINDOW
  unsigned long wm_state_atom_;   // WM_STATE
  unsigned long net_state_atom_;  // _NET_WM_STATE
  unsigned long hidden_atom_;     // _NET_WM_STATE_HIDDEN
  unsigned long full_atom_;       // _NET_WM_STATE_FULLSCREEN
  int alarm_event_ = -1;          // the SYNC extension's alarm event, or -1 without it
  unsigned long servertime_ = 0;  // the SERVERTIME counter
  unsigned long alarm_ = 0;
  bool shown_ = false;             // asked to show
  bool mapped_ = false;            // mapped once: a window unmapped later was minimised
  bool visible_ = false;           // mapped now
  bool focused_ = false;           // has the keyboard focus
  bool iconic_ = false;            // minimised by the window manager
  Clock::time_point watch_until_;  // the focus is taken back until then
  int tries_ = 0;                  // looks since the last start of a watch
  unsigned long last_time_ = 0;    // the server's time in the latest event that had one
};

}  // namespace sunmirrors
