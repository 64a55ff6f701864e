// X11: the window over the monitor under the pointer, its canvas in memory shared with the
// server (at ten bits a colour, its changes converted into such memory), mapped and focused
// whatever the window manager does.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "window/platform/platform.h"
#include "window/platform/pointer_gate.h"
#include "window/platform/surface/window_surface_present.h"
#include "window/platform/x11/x11_framebuffer.h"
#include "window/platform/x11/x11_presence.h"
#include "window/platform/x11/x11_screen.h"

namespace sunmirrors {

class X11Platform final : public Platform {
 public:
  // Throws std::runtime_error when the display has no size.
  X11Platform();
  ~X11Platform() override;
  X11Platform(const X11Platform&) = delete;
  X11Platform& operator=(const X11Platform&) = delete;
  X11Platform(X11Platform&&) = delete;
  X11Platform& operator=(X11Platform&&) = delete;

  SDL_Rect StartArea() const override { return area_; }
  SDL_WindowFlags WindowFlags() const override { return 0; }
  // Also throws for a display of a depth whose pixels the window cannot be given.
  void Attach(SDL_Window& window) override;
  void Show() override;
  SDL_Point ScreenSize() const override { return {area_.w, area_.h}; }
  // X11 has no scale of its own: its coordinates are the field's pixels.
  double CoordinateScale() const override { return 1; }
  SDL_Point PixelSize() const override { return SdlPixelSize(*window_); }
  PixelLender CanvasMemory() const override;

  void Listen(InputSink* sink) override { sink_ = sink; }
  // The server's raw motion of the pointing device tells a move from a window under a resting
  // pointer.
  bool Moves(const Input& pointer) override;
  // Where the server shows straight from the canvas: waits until the last present was copied.
  void BeforeDrawing() override;
  // At ten bits a colour, converts the rectangles for the server; there the last present's copies
  // are waited for first.
  void Present(SDL_Surface& canvas, const std::vector<SDL_Rect>& rects) override;
  // Nothing before the first frame: the server paints the window's background black.
  void PresentWhole(SDL_Surface& canvas) override;
  bool PresentPending(SDL_Surface& /*canvas*/) override { return false; }
  // After a flood, what holding its events took goes back to the system first.
  void Sleep(int quit) override;
  // A lost server ends the program where Xlib finds it gone, never as a quit.
  int QuitStatus() const override { return 0; }

 private:
  // Every event SDL reads from the server, before SDL handles it.
  static bool Notice(void* self, _XEvent* event);
  // Has the server tell of the window's state again, and lets that notice through to SDL.
  void RetellStateToSdl();
  void TakeNotice(const _XEvent& event);

  SDL_Rect area_;  // what the window covers
  SDL_Window* window_ = nullptr;
  std::optional<X11Screen> screen_;
  std::unique_ptr<X11Framebuffer> framebuffer_;  // the pixels shared with the server
  std::unique_ptr<X11Presence> presence_;        // mapped and focused whatever the WM does
  WindowSurfacePresent surface_;                 // where the server shares no memory
  std::optional<PointerGate> gate_;
  InputSink* sink_ = nullptr;
  unsigned long state_atom_ = 0;  // _NET_WM_STATE
  int states_for_sdl_ = 0;        // how many of the next notices of the window's state go to SDL
  // SDL 3.2 takes a new size at once, and shown the state it follows screen changes wrongly.
  bool holds_back_sizes_ = SDL_GetVersion() >= SDL_VERSIONNUM(3, 4, 0);
  std::uint64_t events_ = 0;            // read from the server since the last sleep
  bool drawn_ = false;                  // a frame has been drawn into the canvas
  bool device_motion_dropped_ = false;  // raw motion no longer selected
};

}  // namespace sunmirrors
