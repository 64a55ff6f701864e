#include "window/frame/sdl_video.h"

#include <SDL3/SDL.h>

#include <stdexcept>

#include "window/platform/printable.h"

namespace sunmirrors {

SdlVideo::SdlVideo(const DisplayChoice& choice) {
  // A click that focuses the window draws its frame too.
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  // A borderless full-screen window needs no decorations, and libdecor only adds noise on stderr.
  SDL_SetHint(SDL_HINT_VIDEO_WAYLAND_ALLOW_LIBDECOR, "0");
  // A demo has no business keeping the screen saver off.
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  // The program's own handlers end it on SIGINT and SIGTERM, wherever it waits.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // SDL's own messages (a lost connection, a missing protocol) are for who debugs it: the program
  // says in one line what ends it. SDL_LOGGING in the environment still turns them on.
  SDL_SetHint(SDL_HINT_LOGGING, "quiet");
  std::string failure = choice.failure;
  for (const std::string& driver : choice.drivers) {
    // Over SDL_VIDEO_DRIVER too, which SDL would otherwise prefer to the choice.
    SDL_SetHintWithPriority(SDL_HINT_VIDEO_DRIVER, driver.c_str(), SDL_HINT_OVERRIDE);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO)) {
      const char* current = SDL_GetCurrentVideoDriver();
      if (current != nullptr && current == driver) {
        driver_ = current;
        break;
      }
      SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    failure = CannotOpen(driver, Printable(SDL_GetError()));
  }
  if (driver_.empty()) {
    throw std::runtime_error(failure.empty() ? "no display could be opened" : failure);
  }
}

SdlVideo::~SdlVideo() {
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

}  // namespace sunmirrors
