// canvas_floor_client: the mirror field on the program's own canvas, in memory shared with the X
// server, with nothing but Xlib around it: no SDL video, events or window. Each batch of events is
// drawn, then its changed tiles are copied by the server, as the program does; what any X11 client
// that draws its own pixels needs to show a frame. Esc, SIGTERM or SIGINT ends it;
// SUNMIRRORS_FRAME_COUNT=1 prints the frames drawn.
#include <SDL3/SDL.h>
#include <unistd.h>

#include <cstdio>
#include <exception>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

#include "bench/floor/event_loop.h"
#include "bench/floor/full_screen_window.h"
#include "window/canvas/canvas_surface.h"
#include "window/canvas/font.h"
#include "window/form1.h"
#include "window/platform/x11/x11_framebuffer.h"

namespace sunmirrors::xcore {
namespace {

int Run() {
  const int signals = EndingSignals();
  FullScreenWindow window;
  std::unique_ptr<X11Framebuffer> framebuffer =
      X11Framebuffer::For(window.Connection(), window.Id());
  if (!framebuffer) {
    throw std::runtime_error("the server shares no memory in the canvas's layout");
  }
  auto owned = std::make_unique<CanvasSurface>(window.Width(), window.Height(), Font::Find(),
                                               framebuffer->Lender());
  CanvasSurface& canvas = *owned;
  Form1 form(std::move(owned));
  form.Form_Initialize();
  window.Show();
  bool first = true;
  const long frames = EventLoop(window.Connection(), form,
                                {[&] { framebuffer->WaitForCopies(); },
                                 [&] {
                                   static_cast<void>(canvas.Pixels());
                                   std::vector<SDL_Rect> changed = canvas.TakeChangedTiles();
                                   if (first) {
                                     // Nothing drawn before the window was mapped was kept.
                                     changed = {{0, 0, canvas.Width(), canvas.Height()}};
                                     first = false;
                                   }
                                   framebuffer->Put(changed);
                                 },
                                 [&] { return canvas.Ended(); }})
                          .Run(signals);
  close(signals);
  PrintFrames(frames);
  return 0;
}

}  // namespace
}  // namespace sunmirrors::xcore

int main() {
  try {
    return sunmirrors::xcore::Run();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "canvas_floor_client: %s\n", e.what());
    return 1;
  }
}
