// wayland_floor_client: the mirror field on a Wayland compositor with nothing but libwayland and
// the canvas: no SDL video, no EGL. The changed tiles go into two wl_shm buffers, committed when
// the compositor asks for a frame, as the program does; what the program is measured against on
// Wayland. Esc ends it; SUNMIRRORS_FRAME_COUNT=1 prints the frames drawn.
#include <poll.h>
#include <wayland-client.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <stdexcept>
#include <utility>

#include "bench/wayland_floor/xdg_window.h"
#include "window/canvas/canvas_surface.h"
#include "window/canvas/font.h"
#include "window/form1.h"
#include "window/platform/wayland/wayland_shm_present.h"

namespace sunmirrors::wlfloor {
namespace {

// How soon a present the compositor was not ready for is tried again.
constexpr int RetryMs = 1;

int Run() {
  Form1* form = nullptr;
  bool ended = false;
  long frames = 0;
  XdgWindow window({[&](double x, double y) {
                      ++frames;
                      form->Form_MouseMove(0, 0, static_cast<float>(x), static_cast<float>(y));
                    },
                    [&](double x, double y) {
                      ++frames;
                      form->Form_MouseDown(1, 0, static_cast<float>(x), static_cast<float>(y));
                    },
                    [&] { ended = true; }});
  const int width = window.Width();
  const int height = window.Height();
  auto canvas = std::make_unique<CanvasSurface>(width, height, Font::Find());
  CanvasSurface& pixels = *canvas;
  Form1 field(std::move(canvas));
  form = &field;
  field.Form_Initialize();
  auto present = WaylandShmPresent::On(window.Display(), window.Surface(), [&] {
    return SDL_Point{width, height};
  });
  if (!present) {
    throw std::runtime_error("the compositor offers no wl_shm in XRGB8888");
  }
  present->Present(pixels.Pixels(), {{0, 0, width, height}});
  wl_display* display = window.Display();
  pollfd connection{wl_display_get_fd(display), POLLIN, 0};
  bool waiting = false;
  while (!ended && !pixels.Ended()) {
    while (wl_display_prepare_read(display) != 0) {
      wl_display_dispatch_pending(display);
    }
    wl_display_flush(display);
    if (poll(&connection, 1, waiting ? RetryMs : -1) > 0) {
      wl_display_read_events(display);
    } else {
      wl_display_cancel_read(display);
    }
    if (wl_display_dispatch_pending(display) < 0) {
      throw std::runtime_error("the Wayland display went away");
    }
    present->Present(pixels.Pixels(), pixels.TakeChangedTiles());
    waiting = present->PresentPending(pixels.Pixels());
  }
  if (const char* count = std::getenv("SUNMIRRORS_FRAME_COUNT");
      count != nullptr && *count == '1') {
    std::printf("frames: %ld\n", frames);
  }
  return 0;
}

}  // namespace
}  // namespace sunmirrors::wlfloor

int main() {
  try {
    return sunmirrors::wlfloor::Run();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "wayland_floor_client: %s\n", e.what());
    return 1;
  }
}
