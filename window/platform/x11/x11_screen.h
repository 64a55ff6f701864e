// The X11 side of the screen: the RandR monitor the window covers, and notices of its changes.
#pragma once

#include <SDL3/SDL.h>

#include <optional>
#include <vector>

union _XEvent;                     // NOLINT(bugprone-reserved-identifier): Xlib's name
using Display = struct _XDisplay;  // NOLINT(bugprone-reserved-identifier): Xlib's name

namespace sunmirrors {

struct Monitor {
  SDL_Rect area;
  bool primary = false;
};

// The monitor the pointer is on, else the primary one, else the first; nullopt when there is none.
std::optional<SDL_Rect> MonitorUnder(const std::vector<Monitor>& monitors, SDL_Point pointer);
// The monitor that holds most of the area, else the first; nullopt when there is none.
std::optional<SDL_Rect> MonitorHolding(const std::vector<Monitor>& monitors, const SDL_Rect& area);

// Where a full-screen window is to start: the monitor under the pointer, from a short connection
// of its own to DISPLAY; nullopt when that cannot be opened.
std::optional<SDL_Rect> X11StartArea();

// SDL's own connection to the X server and its window: RandR tells of every change of size or
// monitors, where the server has RandR.
class X11Screen {
 public:
  // Throws std::runtime_error when SDL's window is not an X11 one. Asks for RandR's notices on the
  // root window.
  static X11Screen Of(SDL_Window& window);

  Display* XDisplay() const { return display_; }
  unsigned long XWindow() const { return window_; }
  // Has the server paint the window black wherever the program has not drawn.
  void PaintBackgroundBlack() const;
  // Takes back SDL's offer to tell the window manager when a frame drawn at a new size is shown
  // (_NET_WM_SYNC_REQUEST): SDL keeps it only when it shows the frames itself, and a window
  // manager that waits for that answer (kwin) never passes the window its pointer's motion.
  void WithdrawFrameSync() const;
  // Adds full screen, and off the task bar, to the window's state for the window manager, before
  // the window is mapped.
  void AskFullScreen() const;
  // Tells of the window's state again, unchanged: a notice of it that SDL may be shown.
  void RetellState() const;

  bool IsChange(const _XEvent& event) const;
  // Brings Xlib's own idea of the screen's size up to date with a notice of a change.
  static void UpdateConfiguration(const _XEvent& event);
  // The window's depth in bits.
  int Depth() const;
  // Whether the server reports the pointing device's own motion (XInput2 raw events, which SDL
  // selects), apart from the motions that windows moving under the pointer bring.
  bool ReportsDeviceMotion() const { return input_opcode_ >= 0; }
  bool IsDeviceMotion(const _XEvent& event) const;
  // Takes back SDL's selection of XInput2's raw events on the root window.
  void StopDeviceMotion() const;
  // The monitor that now holds most of the area, or the whole screen where RandR lists none.
  SDL_Rect AreaFor(const SDL_Rect& area) const;
  // Sleeps until the server has sent events or the other descriptor is readable; at once when
  // events already wait in Xlib's queue. SDL's own wait wakes itself with an event sent to the
  // window from a second connection, which the server may handle after the window is gone:
  // Xlib then ends the program with status 1 over a BadWindow error.
  void WaitForEvents(int also) const;
  // Moves and sizes the window over the area: without a window manager nobody else does.
  void Cover(const SDL_Rect& area) const;

 private:
  X11Screen(Display* display, unsigned long window, int event_base, int input_opcode)
      : display_(display), window_(window), event_base_(event_base), input_opcode_(input_opcode) {}
  Display* display_;
  unsigned long window_;  // the X window
  int event_base_;        // RandR's, or -1 without it
  int input_opcode_;      // XInput's, or -1 without it
};

}  // namespace sunmirrors
