/*
 * Drives one X display through a single Xlib connection: finds windows, sends them messages,
 * injects input and reads pixels back. Window searches walk the tree and test properties or names,
 * polling until a deadline because other clients change the tree at any time. Pixel reads share
 * one path: Shot fetches a rectangle of the root, Fields takes the colour masks from it, and the
 * pixels become eight-bit colours or raw channel values. Pointer and key calls only queue their
 * events, so a caller follows them with Sync or with a call that waits for a reply.
 */
#include "tests/xserver/x_client.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <bit>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <thread>

#include "tests/xserver/x_errors.h"

namespace sunmirrors::testing_x {

XClient::XClient(const std::string& display) : display_(XOpenDisplay(display.c_str())) {
  // Xlib keeps one error handler for the whole process, so this covers every connection the test
  // has open, not just this one.
  HandleXErrors();
  if (display_ == nullptr) {
    throw std::runtime_error("cannot open " + display);
  }
  int event = 0;
  int error = 0;
  int major = 0;
  int minor = 0;
  // Without XTest the pointer and key methods could not work, so a server that lacks it is refused
  // here. The four outputs are required by the call and not used.
  if (XTestQueryExtension(display_, &event, &error, &major, &minor) == False) {
    throw std::runtime_error("the X server has no XTest");
  }
}

XClient::~XClient() {
  // Null after Abandon: closing would write to a server that is gone.
  if (display_ != nullptr) {
    XCloseDisplay(display_);
  }
}

unsigned long XClient::AtomNamed(const char* name) {
  // False means the atom is created when the server lacks it. So even reading a property, as
  // Cardinals and AtomList do, makes its name known to the server.
  return XInternAtom(display_, name, False);
}

void XClient::InternAtom(const char* name) {
  AtomNamed(name);
  Sync();
}

unsigned long XClient::Root() {
  return DefaultRootWindow(display_);
}

// Keeps a stack of windows whose children are still to be listed, starting from the root, which is
// not itself in the result. Each XQueryTree is a request of its own, so the list is no snapshot: a
// window in it may be gone by the time the caller uses it.
std::vector<unsigned long> XClient::AllWindows() {
  std::vector<unsigned long> found;
  std::vector<Window> pending{DefaultRootWindow(display_)};
  while (!pending.empty()) {
    const Window parent_of_these = pending.back();
    pending.pop_back();
    Window root_return = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    // A window destroyed meanwhile has no children to list.
    if (XQueryTree(display_, parent_of_these, &root_return, &parent, &children, &count) == 0) {
      continue;
    }
    for (unsigned int i = 0; i < count; ++i) {
      found.push_back(children[i]);
      pending.push_back(children[i]);
    }
    if (children != nullptr) {
      XFree(children);
    }
  }
  return found;
}

bool XClient::Viewable(unsigned long window) {
  XWindowAttributes attributes;
  // IsViewable needs the window and all its ancestors mapped, so a mapped window inside an
  // unmapped frame does not count. The first test also keeps the attributes from being read when
  // the call failed and left them unset.
  return XGetWindowAttributes(display_, window, &attributes) != 0 &&
         attributes.map_state == IsViewable;
}

std::optional<unsigned long> XClient::WaitForWindow(int pid, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  // The test comes after the scan, so the tree is searched at least once, even with a timeout of
  // zero.
  do {
    for (const unsigned long window : AllWindows()) {
      const std::vector<long> owner = Cardinals(window, "_NET_WM_PID");
      // The pid alone is not enough: a program may own helper windows that carry it but are never
      // shown.
      if (!owner.empty() && owner[0] == pid && Viewable(window)) {
        return window;
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  } while (std::chrono::steady_clock::now() < deadline);
  return std::nullopt;
}

std::vector<unsigned long> XClient::WindowsOf(int pid) {
  std::vector<unsigned long> windows;
  for (const unsigned long window : AllWindows()) {
    const std::vector<long> owner = Cardinals(window, "_NET_WM_PID");
    if (!owner.empty() && owner[0] == pid) {
      windows.push_back(window);
    }
  }
  return windows;
}

std::optional<unsigned long> XClient::WaitForWindowNamed(const std::string& prefix,
                                                         std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  do {
    Window root_return = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    std::optional<unsigned long> found;
    if (XQueryTree(display_, DefaultRootWindow(display_), &root_return, &parent, &children,
                   &count) != 0) {
      // Stops at the first match instead of returning from inside the loop, so that the child list
      // below is still freed.
      for (unsigned int i = 0; i < count && !found; ++i) {
        // Searching backwards from position 0 can only match at the start, so this is a "starts
        // with" test. Only direct children of the root are looked at, so a window that has been
        // put into a frame is not found by its own name.
        if (Name(children[i]).rfind(prefix, 0) == 0 && Viewable(children[i])) {
          found = children[i];
        }
      }
      if (children != nullptr) {
        XFree(children);
      }
    }
    if (found) {
      return found;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  } while (std::chrono::steady_clock::now() < deadline);
  return std::nullopt;
}

// Climbs from parent to parent until the next one up is the root. For a client inside a frame it
// returns the frame; for a window directly on the root it returns the window itself, which is how
// WindowManagerFrames tells the two apart. A window that vanishes during the climb ends it at the
// last window reached.
unsigned long XClient::TopLevel(unsigned long window) {
  const Window root = DefaultRootWindow(display_);
  Window current = window;
  for (;;) {
    Window root_return = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(display_, current, &root_return, &parent, &children, &count) == 0) {
      return current;
    }
    if (children != nullptr) {
      XFree(children);
    }
    if (parent == root || parent == 0) {
      return current;
    }
    current = parent;
  }
}

WindowGeometry XClient::Geometry(unsigned long window) {
  XWindowAttributes attributes{};
  if (XGetWindowAttributes(display_, window, &attributes) == 0) {
    return {};  // gone
  }
  int x = 0;
  int y = 0;
  Window child = 0;
  // The attributes give a position relative to the parent, which may be a frame, so the window's
  // own origin is translated instead: a client at (4, 24) in a borderless frame at (100, 100)
  // gives (104, 124).
  XTranslateCoordinates(display_, window, DefaultRootWindow(display_), 0, 0, &x, &y, &child);
  return {x, y, attributes.width, attributes.height};
}

std::string XClient::Name(unsigned long window) {
  char* name = nullptr;
  std::string text;
  if (XFetchName(display_, window, &name) != 0 && name != nullptr) {
    text = name;
    XFree(name);
  }
  return text;
}

std::vector<std::string> XClient::AtomList(unsigned long window, const char* property) {
  std::vector<std::string> names;
  Atom type = 0;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  // The length is in 32-bit units, so at most 1024 atoms are read. A property of a type other than
  // ATOM comes back with a count of zero, and so as an empty list.
  if (XGetWindowProperty(display_, window, AtomNamed(property), 0, 1024, False, XA_ATOM, &type,
                         &format, &count, &after, &data) == Success &&
      data != nullptr) {
    const auto* atoms = reinterpret_cast<const Atom*>(data);
    for (unsigned long i = 0; i < count; ++i) {
      char* name = XGetAtomName(display_, atoms[i]);
      names.emplace_back(name);
      XFree(name);
    }
    XFree(data);
  }
  return names;
}

std::vector<long> XClient::Cardinals(unsigned long window, const char* property) {
  std::vector<long> values;
  Atom type = 0;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(display_, window, AtomNamed(property), 0, 1024, False, AnyPropertyType,
                         &type, &format, &count, &after, &data) == Success &&
      data != nullptr) {
    // Xlib hands 32-bit properties over as longs.
    const auto* longs = reinterpret_cast<const long*>(data);
    // Each item takes a whole long in memory, eight bytes on 64-bit Linux, though it holds 32
    // bits. Items of 8 or 16 bits are packed differently and are not read: such a property gives
    // an empty list, as a missing one does.
    values.assign(longs, longs + (format == 32 ? count : 0));
    XFree(data);
  }
  return values;
}

void XClient::Resize(unsigned long window, int width, int height) {
  XResizeWindow(display_, window, static_cast<unsigned int>(width),
                static_cast<unsigned int>(height));
  Sync();
}

void XClient::RequestClose(unsigned long window) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = AtomNamed("WM_PROTOCOLS");
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(AtomNamed("WM_DELETE_WINDOW"));
  event.xclient.data.l[1] = CurrentTime;
  // With no event mask the server delivers the message to the client that created the window, so
  // the program itself decides what to do; the window is not destroyed from here.
  XSendEvent(display_, window, False, NoEventMask, &event);
  Sync();
}

void XClient::Iconify(unsigned long window) {
  XIconifyWindow(display_, window, DefaultScreen(display_));
  Sync();
}

void XClient::Activate(unsigned long window) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = AtomNamed("_NET_ACTIVE_WINDOW");
  event.xclient.format = 32;
  event.xclient.data.l[0] = 2;  // from a pager: window managers obey it without a time check
  event.xclient.data.l[1] = CurrentTime;
  // Sent to the root, with the masks a window manager listens on there, while the event's window
  // field still names the window to activate.
  XSendEvent(display_, DefaultRootWindow(display_), False,
             SubstructureRedirectMask | SubstructureNotifyMask, &event);
  Sync();
}

unsigned long XClient::Focus() {
  Window focus = None;
  int revert = 0;
  // The answer can also be PointerRoot, which is 1 and no real window: the focus then follows the
  // pointer.
  XGetInputFocus(display_, &focus, &revert);
  return focus;
}

std::optional<unsigned long> XClient::WindowManagerCheck() {
  const std::vector<long> named =
      Cardinals(DefaultRootWindow(display_), "_NET_SUPPORTING_WM_CHECK");
  if (named.empty()) {
    return std::nullopt;
  }
  const auto window = static_cast<unsigned long>(named[0]);
  // A stale property from a manager that has gone names a window that no longer names itself.
  const std::vector<long> itself = Cardinals(window, "_NET_SUPPORTING_WM_CHECK");
  if (itself.empty() || static_cast<unsigned long>(itself[0]) != window) {
    return std::nullopt;
  }
  return window;
}

// Each try maps a fresh probe and watches it for up to 250 ms; with a timeout of one second that
// is about four probes. The inner loop checks only its own limit, so the last try may run past the
// timeout by up to one try's length.
bool XClient::WindowManagerFrames(std::chrono::milliseconds timeout) {
  const Window root = DefaultRootWindow(display_);
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  // A manager still starting can lose a window mapped meanwhile for good: map a new one each try.
  constexpr auto Try = std::chrono::milliseconds(250);
  bool framed = false;
  while (!framed && std::chrono::steady_clock::now() < deadline) {
    const Window probe = XCreateSimpleWindow(display_, root, 0, 0, 16, 16, 0, 0, 0);
    XMapWindow(display_, probe);
    Sync();
    const auto given_up = std::chrono::steady_clock::now() + Try;
    while (!framed && std::chrono::steady_clock::now() < given_up) {
      // Both are needed: a new parent shows that the manager took the window, and being viewable
      // shows that it finished mapping the frame and the probe.
      framed = TopLevel(probe) != probe && Viewable(probe);
      if (!framed) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
    }
    XDestroyWindow(display_, probe);
    Sync();
  }
  return framed;
}

void XClient::MoveTo(int x, int y) {
  // Screen -1 means the one the pointer is on. The event stays in Xlib's buffer until something
  // flushes it.
  XTestFakeMotionEvent(display_, -1, x, y, CurrentTime);
}

void XClient::MoveBy(int dx, int dy) {
  XTestFakeRelativeMotionEvent(display_, dx, dy, CurrentTime);
}

std::pair<int, int> XClient::PointerAt() {
  Window root = 0;
  Window child = 0;
  int x = 0;
  int y = 0;
  int window_x = 0;
  int window_y = 0;
  unsigned int mask = 0;
  // This waits for a reply, so moves queued earlier on this connection reach the server before the
  // position is read.
  XQueryPointer(display_, DefaultRootWindow(display_), &root, &child, &x, &y, &window_x, &window_y,
                &mask);
  return {x, y};
}

void XClient::Click(unsigned int button) {
  XTestFakeButtonEvent(display_, button, True, CurrentTime);
  XTestFakeButtonEvent(display_, button, False, CurrentTime);
}

void XClient::TapKey(unsigned long keysym) {
  // A keycode names a key, not a character: no modifier is pressed, so the keysym for "A" taps the
  // same key as the one for "a" and types it unshifted.
  const KeyCode code = XKeysymToKeycode(display_, keysym);
  XTestFakeKeyEvent(display_, code, True, CurrentTime);
  XTestFakeKeyEvent(display_, code, False, CurrentTime);
}

void XClient::CoverAndUncover(int x, int y, int width, int height) {
  XSetWindowAttributes attributes{};
  // Keeps a window manager from framing, moving or delaying the cover, so it lands exactly on the
  // given rectangle.
  attributes.override_redirect = True;
  attributes.background_pixel = WhitePixel(display_, DefaultScreen(display_));
  const Window cover =
      XCreateWindow(display_, DefaultRootWindow(display_), x, y, static_cast<unsigned int>(width),
                    static_cast<unsigned int>(height), 0, CopyFromParent, InputOutput,
                    CopyFromParent, CWOverrideRedirect | CWBackPixel, &attributes);
  XMapRaised(display_, cover);
  Sync();
  // The cover must really have reached the screen before it is taken away.
  WaitForScreen(
      [&](const Image& screen) {
        // Only the centre is sampled, so it must lie on the screen: a cover at x 100 and 40 wide
        // is checked at x 120. The result of the wait is dropped, and after five seconds the cover
        // is removed either way.
        return screen.At(x + width / 2, y + height / 2) == Rgb(255, 255, 255);
      },
      std::chrono::seconds(5));
  XDestroyWindow(display_, cover);
  Sync();
}

void XClient::Sync() {
  // False keeps events already received in the queue instead of discarding them.
  XSync(display_, False);
}

void XClient::GrabServer() {
  XGrabServer(display_);
}

void XClient::UngrabServer() {
  // Queued like any request: other clients stay held until the buffer is flushed, so follow it
  // with Sync when they must go on at once.
  XUngrabServer(display_);
}

Image XClient::Screen() {
  XWindowAttributes attributes;
  XGetWindowAttributes(display_, DefaultRootWindow(display_), &attributes);
  return ScreenArea({0, 0, attributes.width, attributes.height});
}

namespace {

// Where one colour sits in the screen's pixels.
struct Field {
  // The shift is the mask's count of trailing zeros and the width its count of ones: 0xFF0000
  // gives shift 16 and 8 bits, and a ten-bit red of 0x3FF00000 gives shift 20 and 10 bits.
  explicit Field(unsigned long mask)
      : mask(mask), shift(std::countr_zero(mask)), bits(std::popcount(mask)) {}
  int Value(std::uint32_t pixel) const { return static_cast<int>((pixel & mask) >> shift); }
  // The value's top eight bits, or its bits with zeros below where it has fewer.
  std::uint8_t Top8(std::uint32_t pixel) const {
    const int value = Value(pixel);
    // Ten bits drop the lowest two, so 1023 becomes 255. Five bits move up by three, so 31 becomes
    // 248: full intensity does not reach 255 there.
    return static_cast<std::uint8_t>(bits >= 8 ? value >> (bits - 8) : value << (8 - bits));
  }
  unsigned long mask;
  int shift;
  int bits;
};

struct Fields {
  explicit Fields(const XImage& shot)
      : red(shot.red_mask), green(shot.green_mask), blue(shot.blue_mask) {}
  Field red;
  Field green;
  Field blue;
};

// This rectangle of the root read from the server, freed whatever the caller makes of it.
struct Shot {
  Shot(Display* display, const WindowGeometry& area)
      : image(XGetImage(display, DefaultRootWindow(display), area.x, area.y,
                        static_cast<unsigned int>(area.width),
                        static_cast<unsigned int>(area.height), AllPlanes, ZPixmap)) {
    // A rectangle that reaches outside the root is an X error and gives no image either. Throwing
    // from the constructor means the destructor never sees a null image.
    if (image == nullptr) {
      throw std::runtime_error("cannot read the screen");
    }
  }
  ~Shot() { XDestroyImage(image); }
  Shot(const Shot&) = delete;
  Shot& operator=(const Shot&) = delete;
  Shot(Shot&&) = delete;
  Shot& operator=(Shot&&) = delete;
  XImage* image;
};

template <typename Pixel, typename Convert>
Picture<Pixel> PictureOf(XImage& shot, int width, int height, const Convert& convert) {
  Picture<Pixel> picture{width, height, {}};
  picture.pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  // The common layout is copied straight out of the row, which spares a call to XGetPixel for each
  // pixel of a whole screen; other layouts go through XGetPixel.
  const bool packed = shot.bits_per_pixel == 32 && shot.byte_order == LSBFirst;
  std::size_t i = 0;
  for (int y = 0; y < height; ++y) {
    // Rows are found by the image's own stride, since they may be padded beyond the pixels they
    // hold.
    const char* row = shot.data + static_cast<std::ptrdiff_t>(y) * shot.bytes_per_line;
    for (int x = 0; x < width; ++x) {
      std::uint32_t p = 0;
      if (packed) {
        std::memcpy(&p, row + static_cast<std::ptrdiff_t>(x) * 4, sizeof p);
      } else {
        p = static_cast<std::uint32_t>(XGetPixel(&shot, x, y));
      }
      picture.pixels[i++] = convert(p);
    }
  }
  return picture;
}

// Reads until the picture satisfies the test or the time is up; the last picture.
template <typename Pixel>
Picture<Pixel> ReadUntil(const std::function<Picture<Pixel>()>& read,
                         const std::function<bool(const Picture<Pixel>&)>& done,
                         std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  Picture<Pixel> screen = read();
  // The first read happens before the time is looked at, so there is always a picture to return.
  // It may be one that failed the test, so the caller has to check it again.
  while (!done(screen) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    screen = read();
  }
  return screen;
}

WindowGeometry WholeRoot(Display* display) {
  XWindowAttributes attributes;
  XGetWindowAttributes(display, DefaultRootWindow(display), &attributes);
  return {0, 0, attributes.width, attributes.height};
}

}  // namespace

Image XClient::ScreenArea(const WindowGeometry& area) {
  // The image is freed when this goes out of scope, also if the conversion throws.
  const Shot shot(display_, area);
  const Fields fields(*shot.image);
  return PictureOf<Colour>(*shot.image, area.width, area.height, [&](std::uint32_t p) {
    return Rgb(fields.red.Top8(p), fields.green.Top8(p), fields.blue.Top8(p));
  });
}

ChannelImage XClient::ScreenChannels(const WindowGeometry& area) {
  const Shot shot(display_, area);
  const Fields fields(*shot.image);
  return PictureOf<Channels>(*shot.image, area.width, area.height, [&](std::uint32_t p) {
    return Channels{fields.red.Value(p), fields.green.Value(p), fields.blue.Value(p)};
  });
}

ChannelImage XClient::WaitForScreenChannels(const std::function<bool(const ChannelImage&)>& done,
                                            std::chrono::milliseconds timeout) {
  // The size is taken once, before the wait; a screen resized meanwhile is still read at the old
  // size.
  const WindowGeometry whole = WholeRoot(display_);
  return ReadUntil<Channels>([&] { return ScreenChannels(whole); }, done, timeout);
}

Colour XClient::PixelAt(int x, int y) {
  const Shot shot(display_, {x, y, 1, 1});
  const Fields fields(*shot.image);
  // The image is one pixel in size, so its coordinates start again at (0, 0) whatever x and y
  // were.
  const auto p = static_cast<std::uint32_t>(XGetPixel(shot.image, 0, 0));
  return Rgb(fields.red.Top8(p), fields.green.Top8(p), fields.blue.Top8(p));
}

Image XClient::WaitForScreen(const std::function<bool(const Image&)>& done,
                             std::chrono::milliseconds timeout) {
  return WaitForScreenArea(WholeRoot(display_), done, timeout);
}

Image XClient::WaitForScreenArea(const WindowGeometry& area,
                                 const std::function<bool(const Image&)>& done,
                                 std::chrono::milliseconds timeout) {
  return ReadUntil<Colour>([&] { return ScreenArea(area); }, done, timeout);
}

}  // namespace sunmirrors::testing_x
