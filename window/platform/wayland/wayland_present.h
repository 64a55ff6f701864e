// The canvas on a Wayland window through the program's own renderer: a streaming texture of the
// canvas's size in device pixels, copied to the window's buffer pixel for pixel.
#pragma once

#include <SDL.h>

#include <memory>
#include <vector>

namespace sunmirrors {

// SDL's window surface on Wayland is a texture of the window's logical size, which the compositor
// enlarges on a scaled output: blurred. This draws the window's buffer at its full resolution.
class WaylandPresent {
 public:
  // The window must be shown already: a renderer made for a hidden window draws nothing until
  // it hears of the window being shown, which the program's event filter keeps from it. Throws
  // std::runtime_error when the window has no accelerated renderer.
  explicit WaylandPresent(SDL_Window* window);

  // Uploads these rectangles of the canvas, then shows the whole texture at the window's
  // top-left, unscaled. Throws std::runtime_error when SDL cannot.
  void Present(SDL_Surface& canvas, const std::vector<SDL_Rect>& rects);

 private:
  struct RendererFree {
    void operator()(SDL_Renderer* r) const { SDL_DestroyRenderer(r); }
  };
  struct TextureFree {
    void operator()(SDL_Texture* t) const { SDL_DestroyTexture(t); }
  };

  void MakeTexture(int width, int height);
  void Upload(SDL_Surface& canvas, const SDL_Rect& rect);

  std::unique_ptr<SDL_Renderer, RendererFree> renderer_;
  std::unique_ptr<SDL_Texture, TextureFree> texture_;
  SDL_Point texture_size_{0, 0};
  SDL_Point output_size_{0, 0};
};

}  // namespace sunmirrors
