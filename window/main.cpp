// sunmirrors: the mouse pointer is the sun, and three mirrors turn to reflect it onto a target.
// SDL_main.h gives a Windows program its WinMain, which calls main; elsewhere it changes nothing.
#include <SDL3/SDL_main.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <utility>

#include "window/canvas/font.h"
#include "window/canvas/scaled_surface.h"
#include "window/form1.h"
#include "window/frame/event_loop.h"
#include "window/frame/sdl_video.h"
#include "window/frame/sdl_window.h"
#include "window/platform/display_choice.h"
#include "window/platform/display_loss.h"
#include "window/platform/failure_report.h"
#include "window/platform/font_search.h"
#include "window/platform/quit_signals.h"

namespace {

constexpr const char* Usage =
    "usage: sunmirrors (no options: move the pointer to move the sun, Esc ends)\n";

// Opening a display and making a window wait on the display's answers; one that never answers
// is given up on after this long.
constexpr std::chrono::seconds DisplayPatience{5};

int Run() {
  using namespace sunmirrors;
  SurviveClosedConnections();
  std::optional<DisplayDeadline> deadline(std::in_place, NoAnswerLine(DisplayPatience),
                                          DisplayPatience);
  // Before the font search's thread: the choice may set the environment and take stderr.
  const DisplayChoice choice = ChooseDisplay();
  FontSearch font_search;
  const SdlVideo video(choice);
  Font font = font_search.Take();
  SdlWindow window(PlatformFor(video.Driver()));
  // The field works in the desktop's pixels; the canvas has the window buffer's device pixels.
  const SDL_Point pixels = window.PixelSize();
  const SDL_Point screen = window.Display().ScreenSize();
  const double scale = window.PixelScale();
  if (scale != 1) {
    font = FontAtScale(font.File(), scale);
  }
  auto surface =
      std::make_unique<ScaledSurface>(std::max(pixels.x, 1), std::max(pixels.y, 1), scale,
                                      std::move(font), window.Display().CanvasMemory());
  surface->SetScreenSize(screen.x, screen.y);
  ScaledSurface& shown = *surface;
  Form1 form(std::move(surface));
  form.Form_Initialize();
  // A Wayland window is shown once the compositor has answered for it.
  window.Show();
  deadline.reset();
  return RunEventLoop(window.Display(), window, shown, form);
}

}  // namespace

int main(int argc, char** argv) {
  sunmirrors::EndOnQuitSignals();
  if (argc > 1) {
    const bool asked = std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0;
    std::fputs(Usage, asked ? stdout : stderr);
    return asked ? 0 : 2;
  }
  try {
    return Run();
  } catch (const std::bad_alloc&) {
    sunmirrors::ReportFailure("sunmirrors: not enough memory\n");
    return 1;
  } catch (const std::exception& e) {
    sunmirrors::ReportFailure(std::string("sunmirrors: ") + e.what() + "\n");
    return 1;
  }
}
