// The full-screen SDL window that shows the canvas: borderless, black, absent from the task bar.
#pragma once

#include <SDL.h>

#include <cstdint>

namespace sunmirrors {

// SDL's video system, held open for the program's lifetime.
class SdlVideo {
 public:
  // Opens a display: X11 where DISPLAY is set, else Wayland where WAYLAND_DISPLAY is (unless
  // SDL_VIDEODRIVER says otherwise). Throws std::runtime_error naming what is missing.
  SdlVideo();
  ~SdlVideo();
  SdlVideo(const SdlVideo&) = delete;
  SdlVideo& operator=(const SdlVideo&) = delete;
  SdlVideo(SdlVideo&&) = delete;
  SdlVideo& operator=(SdlVideo&&) = delete;
};

class SdlWindow {
 public:
  // Makes the window, hidden, over the whole of the first display. Throws std::runtime_error.
  SdlWindow();
  ~SdlWindow();
  SdlWindow(const SdlWindow&) = delete;
  SdlWindow& operator=(const SdlWindow&) = delete;
  SdlWindow(SdlWindow&&) = delete;
  SdlWindow& operator=(SdlWindow&&) = delete;

  void Show();
  std::uint32_t Id() const { return SDL_GetWindowID(window_); }
  // The size in pixels of the display the window is on.
  SDL_Point DisplaySize() const;
  SDL_Point Size() const;

  // Copies a rectangle of the canvas to the same place in the window and puts it on screen.
  void Present(SDL_Surface& canvas, const SDL_Rect& rect);

 private:
  SDL_Window* window_ = nullptr;
};

}  // namespace sunmirrors
