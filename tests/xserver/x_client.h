// A test's own connection to an X server: finds the program's window, sends real pointer and key
// events through XTest, and reads the screen back.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "field/surface.h"

using Display = struct _XDisplay;  // NOLINT(bugprone-reserved-identifier): Xlib's name

namespace sunmirrors::testing_x {

// A picture as colours, row by row.
struct Image {
  int width = 0;
  int height = 0;
  std::vector<Colour> pixels;

  Colour At(int x, int y) const {
    return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                  static_cast<std::size_t>(x)];
  }
  bool operator==(const Image&) const = default;
};

// Where two pictures of the same size differ: the count and the first place.
std::string Difference(const Image& a, const Image& b);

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

  // The viewable top-level window of this process, once it is mapped.
  std::optional<unsigned long> WaitForWindow(int pid, std::chrono::milliseconds timeout);
  WindowGeometry Geometry(unsigned long window);
  std::string Name(unsigned long window);
  std::vector<std::string> AtomList(unsigned long window, const char* property);
  std::vector<long> Cardinals(unsigned long window, const char* property);
  void Resize(unsigned long window, int width, int height);
  // Asks the window to close, as a window manager's close button does.
  void RequestClose(unsigned long window);

  void MoveTo(int x, int y);
  void Click(unsigned int button);
  void TapKey(unsigned long keysym);
  // Covers part of the screen with a white window, then takes it away again.
  void CoverAndUncover(int x, int y, int width, int height);
  // Waits until the server has carried out every request sent so far.
  void Sync();

  Image Screen();
  // One pixel of the screen: a cheap probe for timing.
  Colour PixelAt(int x, int y);
  // Reads the screen until it satisfies the test or the time is up; returns the last picture.
  Image WaitForScreen(const std::function<bool(const Image&)>& done,
                      std::chrono::milliseconds timeout);

 private:
  unsigned long AtomNamed(const char* name);
  Display* display_ = nullptr;
};

}  // namespace sunmirrors::testing_x
