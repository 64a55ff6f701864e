// sdl_floor_client: the least an SDL program does to show its window: SDL's video started, the
// program's full-screen borderless window made and one black frame shown through SDL's window
// surface. What the program's start to first frame is measured against, linked with the same
// libraries. The benches see a frame by the pixel under the pointer turning green, so every
// pointer motion marks its place so; Esc, SIGINT and SIGTERM end it.
#include <SDL.h>

#include <cstdio>
#include <cstring>

#include "field/palette.h"

namespace {

// Three pixels square around the pointer, the rays' green.
void Mark(SDL_Window* window, int x, int y) {
  SDL_Surface* surface = SDL_GetWindowSurface(window);
  if (surface == nullptr) {
    return;
  }
  using namespace sunmirrors;
  SDL_Rect spot{x - 1, y - 1, 3, 3};
  SDL_FillRect(surface, &spot,
               SDL_MapRGB(surface->format, RedOf(Green), GreenOf(Green), BlueOf(Green)));
  SDL_UpdateWindowSurfaceRects(window, &spot, 1);
}

int Run() {
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "sdl_floor_client: %s\n", SDL_GetError());
    return 1;
  }
  // As the program's: over the display on X11 (no window manager's answer waited for), full
  // screen where the compositor sizes the window (Wayland).
  const bool x11 = std::strcmp(SDL_GetCurrentVideoDriver(), "x11") == 0;
  if (x11) {
    // The frame through SDL's own X11 framebuffer, as the program's fallback: else SDL first
    // makes a renderer, through OpenGL, for the window surface (100 ms of Mesa here). Wayland has
    // nothing but that renderer.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  }
  SDL_Rect bounds{0, 0, 0, 0};
  SDL_GetDisplayBounds(0, &bounds);
  SDL_Window* window =
      SDL_CreateWindow("Form1", bounds.x, bounds.y, bounds.w, bounds.h,
                       SDL_WINDOW_BORDERLESS | SDL_WINDOW_SKIP_TASKBAR |
                           (x11 ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_ALLOW_HIGHDPI));
  SDL_Surface* surface = window != nullptr ? SDL_GetWindowSurface(window) : nullptr;
  if (surface == nullptr) {
    std::fprintf(stderr, "sdl_floor_client: %s\n", SDL_GetError());
    return 1;
  }
  SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
  SDL_UpdateWindowSurface(window);
  for (SDL_Event event; SDL_WaitEvent(&event) != 0;) {
    if (event.type == SDL_QUIT ||
        (event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_ESCAPE)) {
      break;
    }
    if (event.type == SDL_MOUSEMOTION) {
      Mark(window, event.motion.x, event.motion.y);
    }
  }
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}

}  // namespace

int main(int /*argc*/, char** /*argv*/) {
  return Run();
}
