// What differs between display systems, behind one face: the window and the frame cycle call it
// the same way everywhere, and one implementation is chosen once, for the display that was opened.
#pragma once

#include <SDL3/SDL.h>

#include <memory>
#include <string>
#include <vector>

#include "window/canvas/pixel_block.h"
#include "window/platform/input.h"

namespace sunmirrors {

class Platform {
 public:
  Platform() = default;
  virtual ~Platform() = default;
  Platform(const Platform&) = delete;
  Platform& operator=(const Platform&) = delete;
  Platform(Platform&&) = delete;
  Platform& operator=(Platform&&) = delete;

  // Where the window goes, in the desktop's pixels, and the window flags that put it there
  // besides hidden, borderless and resizable.
  virtual SDL_Rect StartArea() const = 0;
  virtual SDL_WindowFlags WindowFlags() const = 0;
  // Takes the window SDL made, before it is shown; it outlives the platform. Throws
  // std::runtime_error when the window's pixels could never be shown here.
  virtual void Attach(SDL_Window& window) = 0;
  // Shows the window. Throws std::runtime_error when it could never be shown.
  virtual void Show() = 0;
  // The size of the screen area the window covers, in the field's logical pixels.
  virtual SDL_Point ScreenSize() const = 0;
  // How many of SDL's window coordinates (its window sizes, the pointer's places) make one of the
  // field's logical pixels: 1 where SDL's coordinates are logical already, as on Wayland; the
  // monitor's DPI scale on Windows, whose coordinates are device pixels.
  virtual double CoordinateScale() const = 0;
  // The size of the window's buffer in device pixels, which the canvas takes.
  virtual SDL_Point PixelSize() const = 0;
  // Memory for the canvas that the display shows straight from, or none where the canvas is
  // copied. What it lends must not outlive the platform.
  virtual PixelLender CanvasMemory() const = 0;

  // From the frame cycle's start to its end (null): where what the display tells the platform
  // alone, a change of the screens, goes.
  virtual void Listen(InputSink* sink) = 0;
  // Whether a pointer's motion or press moves the sun: the window appearing, or moving, under a
  // resting pointer does not. Told every pointer event, in order, as it comes.
  virtual bool Moves(const Input& pointer) = 0;
  // Before drawing into the canvas: what must be done first so that no part of the next frame
  // shows with the last one, and so that the display's own events never back up.
  virtual void BeforeDrawing() = 0;
  // Puts these rectangles of the canvas on screen at the same places. Throws std::runtime_error
  // when the window cannot be shown at all.
  virtual void Present(SDL_Surface& canvas, const std::vector<SDL_Rect>& rects) = 0;
  // Puts the whole canvas on screen, as after an expose or a new size: nothing where the window
  // already shows it, black before anything was drawn.
  virtual void PresentWhole(SDL_Surface& canvas) = 0;
  // Where the display asks for frames, shows what presents kept once it does; true while
  // something still waits for that. The canvas is the one last presented.
  virtual bool PresentPending(SDL_Surface& canvas) = 0;
  // Sleeps until the display has sent something or the quit descriptor (-1: none) is readable.
  virtual void Sleep(int quit) = 0;
  // The exit status when SDL says the program is to quit: 1, said on stderr, where the reason is
  // that the display's connection is gone.
  virtual int QuitStatus() const = 0;
};

// SDL's size of the window's buffer in device pixels.
inline SDL_Point SdlPixelSize(SDL_Window& window) {
  SDL_Point size{0, 0};
  SDL_GetWindowSizeInPixels(&window, &size.x, &size.y);
  return size;
}

// The implementation for the video driver SDL opened.
std::unique_ptr<Platform> PlatformFor(const std::string& driver);

}  // namespace sunmirrors
