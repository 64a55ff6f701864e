// The frame cycle in this process on an X server of the test's own: what SDL queued before the
// loop started is handled, not thrown away when the loop installs its event filter.
#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>
#include <utility>

#include "tests/xserver/x_client.h"
#include "tests/xserver/xvfb.h"
#include "window/canvas/font.h"
#include "window/canvas/scaled_surface.h"
#include "window/form1.h"
#include "window/frame/event_loop.h"
#include "window/frame/sdl_video.h"
#include "window/frame/sdl_window.h"
#include "window/platform/display_choice.h"
#include "window/platform/quit_signals.h"

// Last: its macros (None, Bool) would rename gtest's own.
#include <X11/keysym.h>

namespace sunmirrors {
namespace {

constexpr int Width = 640;
constexpr int Height = 480;

SDL_Event Press(int x, int y) {
  SDL_Event event{};
  event.type = SDL_EVENT_MOUSE_BUTTON_DOWN;
  event.button.button = SDL_BUTTON_LEFT;
  event.button.down = true;
  event.button.x = static_cast<float>(x);
  event.button.y = static_cast<float>(y);
  return event;
}

SDL_Event EscKey() {
  SDL_Event event{};
  event.type = SDL_EVENT_KEY_DOWN;
  event.key.down = true;
  event.key.key = SDLK_ESCAPE;
  event.key.scancode = SDL_SCANCODE_ESCAPE;
  return event;
}

// A press and Esc that arrive between the window being shown and the loop starting.
TEST(EventLoop, HandlesWhatCameBeforeItStarted) {
  // As the program's main does first: the loop listens for quit signals.
  EndOnQuitSignals();
  testing_x::Xvfb xvfb(Width, Height);
  setenv("DISPLAY", xvfb.Display().c_str(), 1);
  unsetenv("WAYLAND_DISPLAY");
  unsetenv("SDL_VIDEODRIVER");
  const DisplayChoice choice = ChooseDisplay();
  const SdlVideo video(choice);
  SdlWindow window(PlatformFor(video.Driver()));
  auto owned = std::make_unique<ScaledSurface>(Width, Height, 1.0, Font::Find(),
                                               window.Display().CanvasMemory());
  ScaledSurface& surface = *owned;
  Form1 form(std::move(owned));
  form.Form_Initialize();
  window.Show();
  SDL_Event press = Press(500, 100);
  SDL_Event esc = EscKey();
  ASSERT_TRUE(SDL_PushEvent(&press)) << SDL_GetError();
  ASSERT_TRUE(SDL_PushEvent(&esc)) << SDL_GetError();

  // Should the queued Esc be lost, a real one ends the loop later, and the test still fails.
  std::atomic<bool> ended{false};
  std::thread fallback([&] {
    testing_x::XClient x(xvfb.Display());
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (!ended.load() && std::chrono::steady_clock::now() < give_up) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (!ended.load()) {
      x.TapKey(XK_Escape);
      x.Sync();
    }
  });
  const auto started = std::chrono::steady_clock::now();
  const int status = RunEventLoop(window.Display(), window, surface, form);
  ended.store(true);
  fallback.join();
  EXPECT_EQ(status, 0);
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2))
      << "the Esc that came first was lost";

  // The press's frame, drawn on a canvas of the same size by the same form.
  auto reference = std::make_unique<CanvasSurface>(Width, Height, Font::Find());
  CanvasSurface& expected = *reference;
  Form1 replay(std::move(reference));
  replay.Form_Initialize();
  replay.Form_MouseDown(1, 0, 500, 100);
  int differing = 0;
  for (int y = 0; y < Height; ++y) {
    for (int x = 0; x < Width; ++x) {
      differing += surface.Canvas().PixelAt(x, y) != expected.PixelAt(x, y) ? 1 : 0;
    }
  }
  EXPECT_EQ(differing, 0) << "the press that came first was not drawn";
}

}  // namespace
}  // namespace sunmirrors
