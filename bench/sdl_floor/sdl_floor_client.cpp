// sdl_floor_client: the least an SDL program does to show its window: SDL's video started, the
// program's full-screen borderless window made and one black frame shown, through SDL's window
// surface on X11 and through wl_shm on SDL's own surface on Wayland (SDL's window surface there
// needs a GPU renderer, which the program's SDL is built without). What the program's start to
// first frame is measured against, linked with the same libraries. The benches see a frame by the
// pixel under the pointer turning green, so every pointer motion marks its place so; Esc, SIGINT
// and SIGTERM end it.
#include <SDL3/SDL.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <vector>

#include "field/palette.h"
#include "window/platform/wayland/wayland_shm_present.h"

namespace {

using namespace sunmirrors;

// Where the window's frames go.
class Shown {
 public:
  explicit Shown(SDL_Window* window) : window_(window) {}
  virtual ~Shown() = default;
  Shown(const Shown&) = delete;
  Shown& operator=(const Shown&) = delete;
  Shown(Shown&&) = delete;
  Shown& operator=(Shown&&) = delete;

  // The window's pixels, black at first; null on failure.
  virtual SDL_Surface* Pixels() = 0;
  // Shows these rectangles of the pixels.
  virtual void Show(const std::vector<SDL_Rect>& rects) = 0;
  // Commits what waited for the compositor; true while something still waits.
  virtual bool ShowPending() { return false; }

 protected:
  SDL_Window* Window() const { return window_; }

 private:
  SDL_Window* window_;
};

class ThroughWindowSurface final : public Shown {
 public:
  using Shown::Shown;
  SDL_Surface* Pixels() override { return SDL_GetWindowSurface(Window()); }
  void Show(const std::vector<SDL_Rect>& rects) override {
    SDL_UpdateWindowSurfaceRects(Window(), rects.data(), static_cast<int>(rects.size()));
  }
};

class ThroughShm final : public Shown {
 public:
  using Shown::Shown;
  SDL_Surface* Pixels() override {
    int w = 0;
    int h = 0;
    SDL_GetWindowSizeInPixels(Window(), &w, &h);
    pixels_.reset(SDL_CreateSurface(w, h, SDL_PIXELFORMAT_XRGB8888));
    if (!pixels_) {
      return nullptr;
    }
    try {
      present_ = WaylandShmPresent::For(*Window(), [this] {
        return SDL_Point{pixels_->w, pixels_->h};
      });
    } catch (const std::runtime_error& e) {
      SDL_SetError("%s", e.what());
      return nullptr;
    }
    if (!present_) {
      SDL_SetError("no wl_shm in xRGB");
      return nullptr;
    }
    return pixels_.get();
  }
  void Show(const std::vector<SDL_Rect>& rects) override { present_->Present(*pixels_, rects); }
  bool ShowPending() override { return present_->PresentPending(*pixels_); }

 private:
  std::unique_ptr<SDL_Surface, void (*)(SDL_Surface*)> pixels_{nullptr, SDL_DestroySurface};
  std::unique_ptr<WaylandShmPresent> present_;
};

// Three pixels square around the pointer, the rays' green.
void Mark(Shown& shown, SDL_Surface& pixels, int x, int y) {
  SDL_Rect spot{x - 1, y - 1, 3, 3};
  SDL_FillSurfaceRect(&pixels, &spot,
                      SDL_MapSurfaceRGB(&pixels, RedOf(Green), GreenOf(Green), BlueOf(Green)));
  shown.Show({spot});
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
  std::unique_ptr<Shown> shown;
  if (window != nullptr) {
    shown = x11 ? std::unique_ptr<Shown>(std::make_unique<ThroughWindowSurface>(window))
                : std::make_unique<ThroughShm>(window);
  }
  SDL_Surface* surface = shown ? shown->Pixels() : nullptr;
  if (surface == nullptr) {
    std::fprintf(stderr, "sdl_floor_client: %s\n", SDL_GetError());
    return 1;
  }
  SDL_FillSurfaceRect(surface, nullptr, SDL_MapSurfaceRGB(surface, 0, 0, 0));
  shown->Show({SDL_Rect{0, 0, surface->w, surface->h}});
  bool pending = false;
  for (SDL_Event event;;) {
    // While a frame waits for the compositor, its answer is looked for every millisecond.
    if (!pending && !SDL_WaitEvent(&event)) {
      break;
    }
    if (pending && !SDL_WaitEventTimeout(&event, 1)) {
      pending = shown->ShowPending();
      continue;
    }
    if (event.type == SDL_EVENT_QUIT ||
        (event.type == SDL_EVENT_KEY_DOWN && event.key.key == SDLK_ESCAPE)) {
      break;
    }
    if (event.type == SDL_EVENT_MOUSE_MOTION) {
      Mark(*shown, *surface, static_cast<int>(event.motion.x), static_cast<int>(event.motion.y));
    }
    pending = shown->ShowPending();
  }
  shown.reset();
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}

}  // namespace

int main(int /*argc*/, char** /*argv*/) {
  return Run();
}
