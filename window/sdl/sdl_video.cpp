#include "window/sdl/sdl_video.h"

#include <SDL.h>

#include <cstdlib>
#include <stdexcept>
#include <vector>

#include "window/sdl/wayland_seat.h"

namespace sunmirrors {
namespace {

// The variable's value, or nullptr when it is unset or empty.
const char* Setting(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0' ? value : nullptr;
}

// Only drivers that show a window on a desktop: left to itself SDL falls back to an offscreen
// driver, and the program would run invisibly instead of saying there is no display.
std::vector<std::string> DesktopDrivers() {
  if (const char* chosen = Setting("SDL_VIDEODRIVER")) {
    return {chosen};
  }
  std::vector<std::string> drivers;
  if (Setting("DISPLAY") != nullptr) {
    drivers.emplace_back("x11");
  }
  if (Setting("WAYLAND_DISPLAY") != nullptr) {
    drivers.emplace_back("wayland");
  }
  return drivers;
}

std::string DisplayName(const std::string& driver) {
  const char* name = Setting(driver == "wayland" ? "WAYLAND_DISPLAY" : "DISPLAY");
  return name != nullptr ? std::string(name) + " " : "";
}

}  // namespace

SdlVideo::SdlVideo() {
  const std::vector<std::string> drivers = DesktopDrivers();
  if (drivers.empty()) {
    throw std::runtime_error("no display: neither DISPLAY nor WAYLAND_DISPLAY is set");
  }
  // A click that focuses the window draws its frame too.
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  // A borderless full-screen window needs no decorations, and libdecor only adds noise on stderr.
  SDL_SetHint(SDL_HINT_VIDEO_WAYLAND_ALLOW_LIBDECOR, "0");
  // A demo has no business keeping the screen saver off.
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  std::string failure;
  for (const std::string& driver : drivers) {
    // libwayland would say so itself on stderr, once for every connection tried.
    const char* wayland_display = Setting("WAYLAND_DISPLAY");
    if (driver == "wayland" && wayland_display != nullptr && *wayland_display != '/' &&
        Setting("XDG_RUNTIME_DIR") == nullptr) {
      failure = "cannot open the display " + DisplayName(driver) +
                "(wayland): XDG_RUNTIME_DIR, where its socket is, is not set";
      continue;
    }
    if (driver == "wayland" && !WaylandOffersSeat()) {
      failure = "the Wayland compositor " + DisplayName(driver) +
                "offers no input seat: there is no pointer to move the sun";
      continue;
    }
    if (driver == "x11") {
      // The program reads keys, never text: without this Xlib parses the locale's whole compose
      // table when SDL opens its input method, 10 to 20 ms of the start. One set by the user stays.
      setenv("XCOMPOSEFILE", "/dev/null", 0);
    }
    SDL_SetHint(SDL_HINT_VIDEODRIVER, driver.c_str());
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {
      driver_ = SDL_GetCurrentVideoDriver();
      break;
    }
    failure =
        "cannot open the display " + DisplayName(driver) + "(" + driver + "): " + SDL_GetError();
  }
  if (driver_.empty()) {
    throw std::runtime_error(failure);
  }
  // X11 shows the canvas through its shared-memory framebuffer: no GPU context and no driver
  // threads for what is a pixel copy. Wayland has no such framebuffer in SDL: there the window
  // surface is a streaming texture of SDL's accelerated renderer, left at SDL's default.
  if (driver_ == "x11") {
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  }
}

SdlVideo::~SdlVideo() {
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

}  // namespace sunmirrors
