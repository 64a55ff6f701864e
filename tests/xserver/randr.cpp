/*
 * Drives one X display connection through Xlib and Xrandr to resize its screen and to split it
 * into monitors. A resize first checks the server's size range, then makes sure the first output
 * has a mode of that size, and only then applies it by one of three routes. Each route relies on
 * that mode being on the server already. Requests that return no answer are followed by XSync, so
 * other connections see their effect once a method returns.
 */
#include "tests/xserver/randr.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <stdexcept>

#include "tests/xserver/child_process.h"
#include "tests/xserver/x_errors.h"

namespace sunmirrors::testing_x {
namespace {

// Millimetres for pixels at 96 dots an inch, as Xvfb reckons its screen.
int Millimetres(int pixels) {
  // For example, 1280 pixels give 338.67, rounded to 339 mm.
  return static_cast<int>(std::lround(pixels * 25.4 / 96.0));
}

// Xrandr allocates each kind of result and has a matching call to free it; these deleters let
// unique_ptr make that call on early returns and throws too.
struct ResourcesFree {
  void operator()(XRRScreenResources* r) const { XRRFreeScreenResources(r); }
};
struct OutputFree {
  void operator()(XRROutputInfo* o) const { XRRFreeOutputInfo(o); }
};
struct ConfigFree {
  void operator()(XRRScreenConfiguration* c) const { XRRFreeScreenConfigInfo(c); }
};

}  // namespace

RandR::RandR(const std::string& display) : name_(display), display_(XOpenDisplay(display.c_str())) {
  HandleXErrors();
  if (display_ == nullptr) {
    throw std::runtime_error("cannot open " + display);
  }
  int event = 0;
  int error = 0;
  int major = 0;
  int minor = 0;
  // 1.4 is refused, 1.5 and 2.0 pass: the monitor requests used below came with 1.5.
  if (XRRQueryExtension(display_, &event, &error) == False ||
      XRRQueryVersion(display_, &major, &minor) == 0 || major < 1 || (major == 1 && minor < 5)) {
    // The destructor does not run for an object whose constructor throws, so the connection is
    // closed here.
    XCloseDisplay(display_);
    throw std::runtime_error("the X server has no RandR 1.5");
  }
}

RandR::~RandR() {
  XCloseDisplay(display_);
}

unsigned long RandR::FirstOutput() {
  const std::unique_ptr<XRRScreenResources, ResourcesFree> resources(
      XRRGetScreenResourcesCurrent(display_, DefaultRootWindow(display_)));
  if (!resources || resources->noutput < 1) {
    throw std::runtime_error("the X server has no RandR output");
  }
  // An output is a server-side id, not a pointer into the resources, so it outlives their release.
  return resources->outputs[0];
}

void RandR::SetScreenSize(int width, int height, Way way) {
  const Window root = DefaultRootWindow(display_);
  int min_width = 0;
  int min_height = 0;
  int max_width = 0;
  int max_height = 0;
  XRRGetScreenSizeRange(display_, root, &min_width, &min_height, &max_width, &max_height);
  if (width < min_width || height < min_height || width > max_width || height > max_height) {
    throw std::invalid_argument("the screen can be " + std::to_string(min_width) + "x" +
                                std::to_string(min_height) + " to " + std::to_string(max_width) +
                                "x" + std::to_string(max_height) + " only");
  }
  // Needed for every way, though only OneByOne uses the id: OneRequest looks the size up in the
  // server's list and xrandr looks the mode up by name.
  const RRMode mode = ModeOfSize(width, height);
  switch (way) {
    case Way::OneRequest:
      SetInOneRequest(width, height);
      break;
    case Way::OneByOne:
      SetOneByOne(width, height, mode);
      break;
    case Way::Xrandr:
      SetWithXrandr(width, height);
      break;
  }
}

unsigned long RandR::ModeOfSize(int width, int height) {
  const Window root = DefaultRootWindow(display_);
  const std::unique_ptr<XRRScreenResources, ResourcesFree> resources(
      XRRGetScreenResourcesCurrent(display_, root));
  const RROutput output = FirstOutput();
  const std::unique_ptr<XRROutputInfo, OutputFree> info(
      XRRGetOutputInfo(display_, resources.get(), output));
  // The output lists its modes by id alone; their sizes are in the screen's resources, so each id
  // is matched against that table.
  for (int i = 0; i < info->nmode; ++i) {
    for (int m = 0; m < resources->nmode; ++m) {
      const XRRModeInfo& mode = resources->modes[m];
      if (mode.id == info->modes[i] && static_cast<int>(mode.width) == width &&
          static_cast<int>(mode.height) == height) {
        return mode.id;
      }
    }
  }
  // The name, such as 800x600, is also what SetWithXrandr passes to --mode. The string must live
  // until XRRCreateMode returns, as the mode points into its buffer.
  std::string name = std::to_string(width) + "x" + std::to_string(height);
  XRRModeInfo mode{};
  mode.width = static_cast<unsigned int>(width);
  mode.height = static_cast<unsigned int>(height);
  mode.name = name.data();
  mode.nameLength = static_cast<unsigned int>(name.size());
  const RRMode made = XRRCreateMode(display_, root, &mode);
  XRRAddOutputMode(display_, output, made);
  // Adding a mode has no reply; without the sync, the xrandr process, on its own connection, could
  // ask for the mode before the output has it.
  XSync(display_, False);
  return made;
}

void RandR::SetInOneRequest(int width, int height) {
  const Window root = DefaultRootWindow(display_);
  const std::unique_ptr<XRRScreenConfiguration, ConfigFree> config(
      XRRGetScreenInfo(display_, root));
  int count = 0;
  // The request takes a position in this list, not a mode id, so the size is searched for again
  // here.
  const XRRScreenSize* sizes = XRRConfigSizes(config.get(), &count);
  for (int i = 0; i < count; ++i) {
    if (sizes[i].width == width && sizes[i].height == height) {
      const Status status =
          XRRSetScreenConfig(display_, config.get(), root, i, RR_Rotate_0, CurrentTime);
      XSync(display_, False);
      if (status != RRSetConfigSuccess) {
        throw std::runtime_error("the X server refused the size " + std::to_string(width) + "x" +
                                 std::to_string(height));
      }
      return;
    }
  }
  throw std::runtime_error("the X server does not offer the size it was given");
}

void RandR::SetOneByOne(int width, int height, unsigned long mode) {
  const Window root = DefaultRootWindow(display_);
  const auto screen_size = [&](int w, int h) {
    XRRSetScreenSize(display_, root, w, h, Millimetres(w), Millimetres(h));
    XSync(display_, False);
  };
  // Asked of the server, because DisplayWidth and DisplayHeight give what Xlib stored when it
  // connected.
  XWindowAttributes now{};
  XGetWindowAttributes(display_, root, &now);
  // The CRTC must always fit in the screen: the screen grows first and shrinks last.
  const int wide = std::max(now.width, width);
  const int high = std::max(now.height, height);
  // From 800x600 to 600x800 the screen first becomes 800x800, then the CRTC takes 600x800, then
  // the screen shrinks to 600x800. Pure growth needs only this first step, pure shrinking only the
  // last.
  if (wide != now.width || high != now.height) {
    screen_size(wide, high);
  }
  const std::unique_ptr<XRRScreenResources, ResourcesFree> resources(
      XRRGetScreenResourcesCurrent(display_, root));
  RROutput output = FirstOutput();
  const std::unique_ptr<XRROutputInfo, OutputFree> info(
      XRRGetOutputInfo(display_, resources.get(), output));
  // The CRTC already driving the output is kept, placed at the screen's origin with that output
  // alone.
  const Status status = XRRSetCrtcConfig(display_, resources.get(), info->crtc, CurrentTime, 0, 0,
                                         mode, RR_Rotate_0, &output, 1);
  XSync(display_, False);
  if (status != RRSetConfigSuccess) {
    throw std::runtime_error("the X server refused the mode " + std::to_string(width) + "x" +
                             std::to_string(height));
  }
  if (wide != width || high != height) {
    screen_size(width, height);
  }
}

void RandR::SetWithXrandr(int width, int height) {
  const Window root = DefaultRootWindow(display_);
  const std::unique_ptr<XRRScreenResources, ResourcesFree> resources(
      XRRGetScreenResourcesCurrent(display_, root));
  const std::unique_ptr<XRROutputInfo, OutputFree> info(
      XRRGetOutputInfo(display_, resources.get(), FirstOutput()));
  ChildProcess xrandr(
      "/usr/bin/xrandr",
      {"--output", info->name, "--mode", std::to_string(width) + "x" + std::to_string(height)},
      {{"DISPLAY", name_}});
  const std::optional<int> status = xrandr.WaitForExit(std::chrono::seconds(20));
  // No status means it was still running after 20 seconds, which counts as a failure like a
  // nonzero exit code.
  if (!status || ExitCode(*status) != 0) {
    throw std::runtime_error("xrandr did not set " + std::to_string(width) + "x" +
                             std::to_string(height) + ": " + xrandr.Stderr());
  }
}

// Sends one request for each monitor, in the order given; an empty list changes nothing.
void RandR::SetMonitors(const std::vector<Monitor>& monitors) {
  const Window root = DefaultRootWindow(display_);
  RROutput output = FirstOutput();
  bool first = true;
  for (const Monitor& m : monitors) {
    XRRMonitorInfo info{};
    info.name = XInternAtom(display_, m.name.c_str(), False);
    info.primary = first ? True : False;
    info.x = m.x;
    info.y = m.y;
    info.width = m.width;
    info.height = m.height;
    info.mwidth = Millimetres(m.width);
    info.mheight = Millimetres(m.height);
    // Only the first monitor carries the real output and is primary. The others are plain
    // rectangles of the screen with no output, which lets one output appear as several monitors.
    info.noutput = first ? 1 : 0;
    info.outputs = first ? &output : nullptr;
    XRRSetMonitor(display_, root, &info);
    first = false;
  }
  XSync(display_, False);
}

std::vector<Monitor> RandR::Monitors() {
  int count = 0;
  // True asks for active monitors only.
  XRRMonitorInfo* infos = XRRGetMonitors(display_, DefaultRootWindow(display_), True, &count);
  std::vector<Monitor> found;
  for (int i = 0; i < count; ++i) {
    char* name = XGetAtomName(display_, infos[i].name);
    // The name is copied into the Monitor's string before Xlib's buffer is freed.
    found.push_back({name, infos[i].x, infos[i].y, infos[i].width, infos[i].height});
    XFree(name);
  }
  XRRFreeMonitors(infos);
  return found;
}

}  // namespace sunmirrors::testing_x
