// sdl_floor_client: the least an SDL program does to show its window: SDL's video started, the
// program's full-screen borderless window made and one black frame shown through SDL's window
// surface. What the program's start to first frame is measured against, linked with the same
// libraries. The benches see a frame by the pixel under the pointer turning green, so every
// pointer motion marks its place so; Esc, SIGINT and SIGTERM end it.
#include <SDL3/SDL.h>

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
  SDL_FillSurfaceRect(surface, &spot,
                      SDL_MapSurfaceRGB(surface, RedOf(Green), GreenOf(Green), BlueOf(Green)));
  SDL_UpdateWindowSurfaceRects(window, &spot, 1);
}

int Run() {
  if (!SDL_Init(SDL_INIT_VIDEO)) {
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
  SDL_GetDisplayBounds(SDL_GetPrimaryDisplay(), &bounds);
  const SDL_PropertiesID wanted = SDL_CreateProperties();
  SDL_SetNumberProperty(wanted, SDL_PROP_WINDOW_CREATE_X_NUMBER, bounds.x);
  SDL_SetNumberProperty(wanted, SDL_PROP_WINDOW_CREATE_Y_NUMBER, bounds.y);
  SDL_SetNumberProperty(wanted, SDL_PROP_WINDOW_CREATE_WIDTH_NUMBER, bounds.w);
  SDL_SetNumberProperty(wanted, SDL_PROP_WINDOW_CREATE_HEIGHT_NUMBER, bounds.h);
  SDL_SetNumberProperty(
      wanted, SDL_PROP_WINDOW_CREATE_FLAGS_NUMBER,
      static_cast<Sint64>(SDL_WINDOW_BORDERLESS |
                          (x11 ? 0 : SDL_WINDOW_FULLSCREEN | SDL_WINDOW_HIGH_PIXEL_DENSITY)));
  SDL_Window* window = SDL_CreateWindowWithProperties(wanted);
  SDL_DestroyProperties(wanted);
  SDL_Surface* surface = window != nullptr ? SDL_GetWindowSurface(window) : nullptr;
  if (surface == nullptr) {
    std::fprintf(stderr, "sdl_floor_client: %s\n", SDL_GetError());
    return 1;
  }
  SDL_FillSurfaceRect(surface, nullptr, SDL_MapSurfaceRGB(surface, 0, 0, 0));
  SDL_UpdateWindowSurface(window);
  for (SDL_Event event; SDL_WaitEvent(&event);) {
    if (event.type == SDL_EVENT_QUIT ||
        (event.type == SDL_EVENT_KEY_DOWN && event.key.key == SDLK_ESCAPE)) {
      break;
    }
    if (event.type == SDL_EVENT_MOUSE_MOTION) {
      Mark(window, static_cast<int>(event.motion.x), static_cast<int>(event.motion.y));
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
