// sunmirrors: the mouse pointer is the sun, and three mirrors turn to reflect it onto a target.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <utility>

#include "window/form1.h"
#include "window/sdl/canvas_surface.h"
#include "window/sdl/display_loss.h"
#include "window/sdl/event_loop.h"
#include "window/sdl/font.h"
#include "window/sdl/sdl_video.h"
#include "window/sdl/sdl_window.h"

namespace {

constexpr const char* Usage =
    "usage: sunmirrors (no options: move the pointer to move the sun, Esc ends)\n";

int Run() {
  using namespace sunmirrors;
  const SdlVideo video;
  EndWhenDisplayIsLost();
  Font font = Font::Find();
  SdlWindow window(video.Driver());
  const SDL_Point size = window.Size();
  const SDL_Point screen = window.ScreenSize();
  auto canvas =
      std::make_unique<CanvasSurface>(std::max(size.x, 1), std::max(size.y, 1), std::move(font));
  canvas->SetScreenSize(screen.x, screen.y);
  CanvasSurface& shown = *canvas;
  Form1 form(std::move(canvas));
  form.Form_Initialize();
  window.Show();
  return RunEventLoop(window, shown, form);
}

}  // namespace

int main(int argc, char** argv) {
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
