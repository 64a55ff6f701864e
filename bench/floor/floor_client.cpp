// floor_client: the mirror field drawn by the X server itself through core requests, with no
// pixels in the client: the fastest an X11 client can show a frame, which the program is measured
// against. Esc, SIGTERM or SIGINT ends it; SUNMIRRORS_FRAME_COUNT=1 prints the frames drawn. It
// keeps no picture, so what a covering window hides is lost: nothing covers it under the bench.
#include <unistd.h>

#include <cstdio>
#include <exception>
#include <memory>
#include <utility>

#include "bench/floor/event_loop.h"
#include "bench/floor/full_screen_window.h"
#include "bench/floor/x_core_surface.h"
#include "window/form1.h"

namespace sunmirrors::xcore {
namespace {

int Run() {
  const int signals = EndingSignals();
  FullScreenWindow window;
  auto owned = std::make_unique<XCoreSurface>(window.Connection(), window.Id(), window.Width(),
                                              window.Height());
  XCoreSurface& surface = *owned;
  Form1 form(std::move(owned));
  form.Form_Initialize();
  window.Show();
  // The server draws as the requests come: the loop's flush shows the batch.
  const long frames =
      EventLoop(window.Connection(), form, {[] {}, [] {}, [&] { return surface.Ended(); }})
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
    std::fprintf(stderr, "floor_client: %s\n", e.what());
    return 1;
  }
}
