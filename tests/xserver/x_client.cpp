#include "tests/xserver/x_client.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <cstring>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace sunmirrors::testing_x {

std::string Difference(const Image& a, const Image& b) {
  if (a.width != b.width || a.height != b.height) {
    return "sizes differ";
  }
  std::size_t count = 0;
  int first_x = -1;
  int first_y = -1;
  for (int y = 0; y < a.height; ++y) {
    for (int x = 0; x < a.width; ++x) {
      if (a.At(x, y) != b.At(x, y)) {
        if (count++ == 0) {
          first_x = x;
          first_y = y;
        }
      }
    }
  }
  std::ostringstream out;
  out << count << " pixels differ";
  if (count > 0) {
    out << ", first at (" << first_x << ", " << first_y << "): " << a.At(first_x, first_y) << " vs "
        << b.At(first_x, first_y);
  }
  return out.str();
}

XClient::XClient(const std::string& display) : display_(XOpenDisplay(display.c_str())) {
  if (display_ == nullptr) {
    throw std::runtime_error("cannot open " + display);
  }
  int event = 0;
  int error = 0;
  int major = 0;
  int minor = 0;
  if (XTestQueryExtension(display_, &event, &error, &major, &minor) == False) {
    throw std::runtime_error("the X server has no XTest");
  }
}

XClient::~XClient() {
  if (display_ != nullptr) {
    XCloseDisplay(display_);
  }
}

unsigned long XClient::AtomNamed(const char* name) {
  return XInternAtom(display_, name, False);
}

void XClient::InternAtom(const char* name) {
  AtomNamed(name);
  Sync();
}

std::optional<unsigned long> XClient::WaitForWindow(int pid, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  do {
    Window root_return = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(display_, DefaultRootWindow(display_), &root_return, &parent, &children,
                   &count) != 0) {
      for (unsigned int i = 0; i < count; ++i) {
        const std::vector<long> owner = Cardinals(children[i], "_NET_WM_PID");
        XWindowAttributes attributes;
        if (!owner.empty() && owner[0] == pid &&
            XGetWindowAttributes(display_, children[i], &attributes) != 0 &&
            attributes.map_state == IsViewable) {
          const Window found = children[i];
          XFree(children);
          return found;
        }
      }
      XFree(children);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  } while (std::chrono::steady_clock::now() < deadline);
  return std::nullopt;
}

WindowGeometry XClient::Geometry(unsigned long window) {
  XWindowAttributes attributes;
  XGetWindowAttributes(display_, window, &attributes);
  int x = 0;
  int y = 0;
  Window child = 0;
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
  XSendEvent(display_, window, False, NoEventMask, &event);
  Sync();
}

void XClient::MoveTo(int x, int y) {
  XTestFakeMotionEvent(display_, -1, x, y, CurrentTime);
}

void XClient::Click(unsigned int button) {
  XTestFakeButtonEvent(display_, button, True, CurrentTime);
  XTestFakeButtonEvent(display_, button, False, CurrentTime);
}

void XClient::TapKey(unsigned long keysym) {
  const KeyCode code = XKeysymToKeycode(display_, keysym);
  XTestFakeKeyEvent(display_, code, True, CurrentTime);
  XTestFakeKeyEvent(display_, code, False, CurrentTime);
}

void XClient::CoverAndUncover(int x, int y, int width, int height) {
  XSetWindowAttributes attributes{};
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
        return screen.At(x + width / 2, y + height / 2) == Rgb(255, 255, 255);
      },
      std::chrono::seconds(5));
  XDestroyWindow(display_, cover);
  Sync();
}

void XClient::Sync() {
  XSync(display_, False);
}

Image XClient::Screen() {
  const Window root = DefaultRootWindow(display_);
  XWindowAttributes attributes;
  XGetWindowAttributes(display_, root, &attributes);
  XImage* shot = XGetImage(display_, root, 0, 0, static_cast<unsigned int>(attributes.width),
                           static_cast<unsigned int>(attributes.height), AllPlanes, ZPixmap);
  if (shot == nullptr) {
    throw std::runtime_error("cannot read the screen");
  }
  Image image{attributes.width, attributes.height, {}};
  image.pixels.resize(static_cast<std::size_t>(image.width) *
                      static_cast<std::size_t>(image.height));
  const bool packed = shot->bits_per_pixel == 32 && shot->byte_order == LSBFirst;
  std::size_t i = 0;
  for (int y = 0; y < image.height; ++y) {
    const char* row = shot->data + static_cast<std::ptrdiff_t>(y) * shot->bytes_per_line;
    for (int x = 0; x < image.width; ++x) {
      std::uint32_t p = 0;
      if (packed) {
        std::memcpy(&p, row + static_cast<std::ptrdiff_t>(x) * 4, sizeof p);
      } else {
        p = static_cast<std::uint32_t>(XGetPixel(shot, x, y));
      }
      image.pixels[i++] = Rgb(static_cast<std::uint8_t>(p >> 16U),
                              static_cast<std::uint8_t>(p >> 8U), static_cast<std::uint8_t>(p));
    }
  }
  XDestroyImage(shot);
  return image;
}

Colour XClient::PixelAt(int x, int y) {
  XImage* shot = XGetImage(display_, DefaultRootWindow(display_), x, y, 1, 1, AllPlanes, ZPixmap);
  if (shot == nullptr) {
    throw std::runtime_error("cannot read the screen");
  }
  const unsigned long p = XGetPixel(shot, 0, 0);
  XDestroyImage(shot);
  return Rgb(static_cast<std::uint8_t>(p >> 16U), static_cast<std::uint8_t>(p >> 8U),
             static_cast<std::uint8_t>(p));
}

Image XClient::WaitForScreen(const std::function<bool(const Image&)>& done,
                             std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  Image screen = Screen();
  while (!done(screen) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    screen = Screen();
  }
  return screen;
}

}  // namespace sunmirrors::testing_x
