#include "window/platform/display_choice.h"

#include <cstdlib>
#include <stdexcept>

#include "window/platform/printable.h"
#include "window/platform/wayland/wayland_seat.h"
#include "window/platform/x11/x11_probe.h"

namespace sunmirrors {
namespace {

// The variable's value, or nullptr when it is unset or empty.
const char* Setting(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0' ? value : nullptr;
}

bool ShowsWindows(const std::string& driver) {
  return driver == "x11" || driver == "wayland";
}

// Why the display cannot show the window, found before SDL tries, in the line that would say so;
// empty when nothing is known against it.
std::string Refusal(const std::string& driver) {
  if (driver == "x11") {
    if (Setting("DISPLAY") == nullptr) {
      return CannotOpen(driver, "DISPLAY is not set");
    }
    const X11Answer answer = AskX11();
    if (!answer.refusal.empty()) {
      return CannotOpen(driver, answer.refusal);
    }
    return answer.unshown;
  }
  // libwayland would say so itself on stderr, once for every connection tried.
  const char* wayland_display = Setting("WAYLAND_DISPLAY");
  if (wayland_display != nullptr && *wayland_display != '/' &&
      Setting("XDG_RUNTIME_DIR") == nullptr) {
    return CannotOpen(driver, "XDG_RUNTIME_DIR, where its socket is, is not set");
  }
  if (!WaylandOffersSeat()) {
    return CannotOpen(driver,
                      "the compositor offers no input seat: there is no pointer to move the sun");
  }
  return {};
}

}  // namespace

std::string CannotOpen(const std::string& driver, const std::string& reason) {
  const char* name = Setting(driver == "wayland" ? "WAYLAND_DISPLAY" : "DISPLAY");
  return "cannot open the display " + (name != nullptr ? Printable(name) + " " : "") + "(" +
         driver + "): " + reason;
}

DisplayChoice ChooseDisplay() {
  std::vector<std::string> wanted;
  // SDL reads its own name for the setting first, then the older one.
  const char* variable =
      Setting("SDL_VIDEO_DRIVER") != nullptr ? "SDL_VIDEO_DRIVER" : "SDL_VIDEODRIVER";
  if (const char* chosen = Setting(variable)) {
    // Left to itself SDL would fall back to an offscreen driver, and the program would run
    // invisibly instead of saying there is no display.
    if (!ShowsWindows(chosen)) {
      throw std::runtime_error(std::string(variable) + "=" + Printable(chosen) +
                               " shows no window: unset it, or set it to x11 or wayland");
    }
    wanted.emplace_back(chosen);
  } else {
    if (Setting("DISPLAY") != nullptr) {
      wanted.emplace_back("x11");
    }
    if (Setting("WAYLAND_DISPLAY") != nullptr) {
      wanted.emplace_back("wayland");
    }
  }
  if (wanted.empty()) {
    throw std::runtime_error("no display: neither DISPLAY nor WAYLAND_DISPLAY is set");
  }
  DisplayChoice choice;
  for (const std::string& driver : wanted) {
    const std::string refusal = Refusal(driver);
    if (!refusal.empty()) {
      choice.failure = refusal;
      continue;
    }
    if (driver == "x11") {
      // The program reads keys, never text: without this Xlib parses the locale's whole compose
      // table when SDL opens its input method, 10 to 20 ms of the start. One set by the user stays.
      setenv("XCOMPOSEFILE", "/dev/null", 0);
    }
    choice.drivers.push_back(driver);
  }
  return choice;
}

std::string NoAnswerLine(std::chrono::seconds limit) {
  const char* x11 = Setting("DISPLAY");
  const char* name = x11 != nullptr ? x11 : Setting("WAYLAND_DISPLAY");
  return "sunmirrors: the display " + (name != nullptr ? Printable(name) + " " : "") +
         "did not answer within " + std::to_string(limit.count()) + " seconds\n";
}

}  // namespace sunmirrors
