// A test's own connection to an X server: finds the program's window, sends real pointer and key
// events through XTest, and reads the screen back.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "field/surface.h"
#include "tests/xserver/image.h"

using Display = struct _XDisplay;  // NOLINT(bugprone-reserved-identifier): Xlib's name

namespace sunmirrors::testing_x {

struct WindowGeometry {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

class XClient {
 public:
  explicit XClient(const std::string& display);
  ~XClient();
  XClient(const XClient&) = delete;
  XClient& operator=(const XClient&) = delete;
  XClient(XClient&&) = delete;
  XClient& operator=(XClient&&) = delete;

  // Forgets the connection without a word to the server, for when the server has been killed:
  // any further call would end this process through Xlib's I/O error handler.
  void Abandon() { display_ = nullptr; }

  // Makes an atom exist, as a window manager's presence does (SDL only sets hints whose atoms
  // the server already knows).
  void InternAtom(const char* name);

  unsigned long Root();
  // Every window below the root, at any depth: window managers reparent their clients.
  std::vector<unsigned long> AllWindows();
  // The viewable window of this process that carries its _NET_WM_PID, once it is mapped.
  std::optional<unsigned long> WaitForWindow(int pid, std::chrono::milliseconds timeout);
  // Every window carrying this process's _NET_WM_PID, mapped or not.
  std::vector<unsigned long> WindowsOf(int pid);
  // A viewable child of the root whose name starts so, once there is one.
  std::optional<unsigned long> WaitForWindowNamed(const std::string& prefix,
                                                  std::chrono::milliseconds timeout);
  bool Viewable(unsigned long window);
  // The child of the root that holds this window: its frame under a window manager.
  unsigned long TopLevel(unsigned long window);
  // Position on the root and size.
  WindowGeometry Geometry(unsigned long window);
  std::string Name(unsigned long window);
  std::vector<std::string> AtomList(unsigned long window, const char* property);
  std::vector<long> Cardinals(unsigned long window, const char* property);
  void Resize(unsigned long window, int width, int height);
  // Asks the window to close, as a window manager's close button does.
  void RequestClose(unsigned long window);
  // Asks the window manager to minimise the window, as a task bar's button does.
  void Iconify(unsigned long window);
  // Asks the window manager to bring the window back and focus it, as a pager does (source 2).
  void Activate(unsigned long window);
  // The window that has the keyboard focus, or None (0).
  unsigned long Focus();
  // The window named by the root's _NET_SUPPORTING_WM_CHECK when it names itself too, as a
  // running EWMH window manager's does.
  std::optional<unsigned long> WindowManagerCheck();
  // Maps windows of its own until the window manager takes one into a frame: from then on it
  // handles map requests. Takes them away again.
  bool WindowManagerFrames(std::chrono::milliseconds timeout);

  void MoveTo(int x, int y);
  // A move of the XTEST pointer by this much, as a mouse makes: its raw motion is the move.
  void MoveBy(int dx, int dy);
  // Where the pointer is on the root window.
  std::pair<int, int> PointerAt();
  void Click(unsigned int button);
  void TapKey(unsigned long keysym);
  // Covers part of the screen with a white window, then takes it away again.
  void CoverAndUncover(int x, int y, int width, int height);
  // Waits until the server has carried out every request sent so far.
  void Sync();
  // Holds the server: it then carries out this client's requests only, though it still sends
  // every client its events.
  void GrabServer();
  void UngrabServer();

  // The whole screen, each colour's top eight bits.
  Image Screen();
  // This rectangle of the screen.
  Image ScreenArea(const WindowGeometry& area);
  // One pixel of the screen: a cheap probe for timing.
  Colour PixelAt(int x, int y);
  // The screen's pixels as it holds them, each colour in the bits the root's visual gives it (ten
  // at depth 30), where Screen gives each colour's top eight.
  ChannelImage ScreenChannels(const WindowGeometry& area);
  ChannelImage WaitForScreenChannels(const std::function<bool(const ChannelImage&)>& done,
                                     std::chrono::milliseconds timeout);
  // Reads the screen until it satisfies the test or the time is up; returns the last picture.
  Image WaitForScreen(const std::function<bool(const Image&)>& done,
                      std::chrono::milliseconds timeout);
  Image WaitForScreenArea(const WindowGeometry& area, const std::function<bool(const Image&)>& done,
                          std::chrono::milliseconds timeout);

 private:
  unsigned long AtomNamed(const char* name);
  Display* display_ = nullptr;
};

}  // namespace sunmirrors::testing_x
