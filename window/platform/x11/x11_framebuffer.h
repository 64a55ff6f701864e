// The X11 window's picture in memory shared with the X server: the canvas draws straight into it,
// and showing a change is a request to copy rectangles of it, answered before the next frame. A
// server of ten bits a colour is given the changed rectangles converted into shared memory of its
// own layout instead, the canvas staying in the program's memory.
#pragma once

#include <SDL3/SDL.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "window/canvas/pixel_block.h"

struct xcb_connection_t;
using Display = struct _XDisplay;  // NOLINT(bugprone-reserved-identifier): Xlib's name

namespace sunmirrors {

class X11Framebuffer {
 public:
  // Null where the window's server keeps pixels in another layout than the canvas's 32-bit xRGB
  // or xRGB 2:10:10:10 (depth 30), or has no MIT-SHM; at depth 30 also where it cannot attach
  // shared memory.
  static std::unique_ptr<X11Framebuffer> For(Display* display, unsigned long window);
  ~X11Framebuffer();
  X11Framebuffer(const X11Framebuffer&) = delete;
  X11Framebuffer& operator=(const X11Framebuffer&) = delete;
  X11Framebuffer(X11Framebuffer&&) = delete;
  X11Framebuffer& operator=(X11Framebuffer&&) = delete;

  // Whether the server keeps ten bits a colour: the canvas is then lent nothing, and PutConverted
  // shows it.
  bool Converts() const { return converts_; }

  // Lends shared memory, none where the server cannot attach it (a display on another machine) or
  // where it converts. The block lent last is the one shown. It must not outlive the framebuffer.
  PixelLender Lender();
  // Whether these are the pixels shown.
  bool Shows(const void* pixels) const;
  // Has the server copy these rectangles of the pixels shown to the same places in the window.
  // It copies them later: until WaitForCopies, what is drawn into them may be shown too.
  void Put(const std::vector<SDL_Rect>& rects);
  // Where it converts: once the server has made the copies asked for before, writes these
  // rectangles of the ARGB8888 canvas into shared memory in the server's layout and has the server
  // copy them to the same places in the window. False, with nothing put, where the memory for a
  // canvas of this size cannot be had.
  bool PutConverted(const SDL_Surface& canvas, const std::vector<SDL_Rect>& rects);
  // Returns once the server has made every copy asked for so far, at once if it has already.
  void WaitForCopies();

 private:
  class SharedBlock;
  struct Shown {
    std::uint32_t segment = 0;
    const void* pixels = nullptr;
    int stride = 0;
    int height = 0;
  };

  X11Framebuffer(xcb_connection_t* connection, std::uint32_t window, std::uint8_t depth,
                 bool converts);
  std::unique_ptr<PixelBlock> Lend(int stride, int height);
  // The server's picture of a canvas of this size, where it converts.
  bool HoldConverted(int width, int height);
  void Forget(std::uint32_t segment);

  xcb_connection_t* connection_;
  std::uint32_t window_;
  std::uint32_t gc_;
  std::uint8_t depth_;
  bool converts_;
  Shown shown_;
  std::unique_ptr<PixelBlock> converted_;  // what the server copies from, where it converts
  // The request that follows the last copies: its reply comes once they are made.
  std::optional<unsigned int> copies_;
};

}  // namespace sunmirrors
