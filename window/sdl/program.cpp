// sunmirrors: the mouse pointer is the sun, and three mirrors turn to reflect it onto a target.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <utility>

#include "window/form1.h"
#include "window/sdl/display_loss.h"
#include "window/sdl/event_loop.h"
#include "window/sdl/font.h"
#include "window/sdl/font_search.h"
#include "window/sdl/scaled_surface.h"
#include "window/sdl/sdl_video.h"
#include "window/sdl/sdl_window.h"

namespace {

constexpr const char* Usage =
    "usage: sunmirrors (no options: move the pointer to move the sun, Esc ends)\n";

int Run() {
  using namespace sunmirrors;
  SurviveClosedConnections();
  FontSearch font_search;
  // Declared before the window and the form, so it is destroyed after them and SDL's video
  // outlasts both.
  const SdlVideo video;
  // Has to follow SdlVideo: until SDL has a current driver, this call installs no handler.
  EndWhenDisplayIsLost();
  Font font = font_search.Take();
  SdlWindow window(video.Driver());
  // The field works in the desktop's pixels; the canvas has the window buffer's device pixels.
  const SDL_Point pixels = window.PixelSize();
  const SDL_Point screen = window.ScreenSize();
  const double scale = window.PixelScale();
  if (scale != 1) {
    font = FontAtScale(font.Path(), scale);
  }
  // A window size of zero still gives a canvas of one pixel.
  auto surface = std::make_unique<ScaledSurface>(std::max(pixels.x, 1), std::max(pixels.y, 1),
                                                 scale, std::move(font), window.CanvasMemory());
  surface->SetScreenSize(screen.x, screen.y);
  // Taken before the move: the form owns the surface from then on, and the event loop reaches it
  // through this reference while form lives.
  ScaledSurface& shown = *surface;
  Form1 form(std::move(surface));
  form.Form_Initialize();
  window.Show();
  return RunEventLoop(window, shown, form);
}

}  // namespace

int main(int argc, char** argv) {
  // Any argument ends the program here: a request for help prints to stdout with status 0,
  // anything else to stderr with status 2.
  if (argc > 1) {
    const bool asked = std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0;
    std::fputs(Usage, asked ? stdout : stderr);
    return asked ? 0 : 2;
  }
  try {
    return Run();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "sunmirrors: %s\n", e.what());
    return 1;
  }
}
