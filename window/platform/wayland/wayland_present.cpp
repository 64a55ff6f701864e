#include "window/platform/wayland/wayland_present.h"

#include <stdexcept>
#include <string>

namespace sunmirrors {
namespace {

std::runtime_error ShowFailure(const std::string& what) {
  return std::runtime_error("cannot show the window: " + what + ": " + SDL_GetError());
}

}  // namespace

WaylandPresent::WaylandPresent(SDL_Window* window) {
  // No vsync: the frame cycle paces itself, and a present must never wait for the compositor.
  renderer_.reset(SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED));
  if (!renderer_) {
    throw ShowFailure("no accelerated renderer for the Wayland window");
  }
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(renderer_.get(), &info) != 0) {
    throw ShowFailure("the renderer does not say what it is");
  }
  // SDL's software renderer on Wayland draws into the window surface: the blurred enlargement.
  if ((info.flags & SDL_RENDERER_ACCELERATED) == 0) {
    SDL_SetError("SDL chose its %s renderer", info.name);
    throw ShowFailure("no accelerated renderer for the Wayland window");
  }
  SDL_SetRenderDrawBlendMode(renderer_.get(), SDL_BLENDMODE_NONE);
}

void WaylandPresent::MakeTexture(int width, int height) {
  texture_.reset(SDL_CreateTexture(renderer_.get(), SDL_PIXELFORMAT_ARGB8888,
                                   SDL_TEXTUREACCESS_STREAMING, width, height));
  if (!texture_) {
    throw ShowFailure("no texture of " + std::to_string(width) + "x" + std::to_string(height) +
                      " pixels");
  }
  // Copied one to one, but never filtered should a size ever differ.
  SDL_SetTextureBlendMode(texture_.get(), SDL_BLENDMODE_NONE);
  SDL_SetTextureScaleMode(texture_.get(), SDL_ScaleModeNearest);
  texture_size_ = {width, height};
}

void WaylandPresent::Upload(SDL_Surface& canvas, const SDL_Rect& rect) {
  const SDL_Rect whole{0, 0, canvas.w, canvas.h};
  SDL_Rect part{0, 0, 0, 0};
  if (SDL_IntersectRect(&rect, &whole, &part) == SDL_FALSE) {
    return;
  }
  const auto* first = static_cast<const Uint8*>(canvas.pixels) +
                      static_cast<std::ptrdiff_t>(part.y) * canvas.pitch +
                      static_cast<std::ptrdiff_t>(part.x) * 4;
  if (SDL_UpdateTexture(texture_.get(), &part, first, canvas.pitch) != 0) {
    throw ShowFailure("cannot upload the picture");
  }
}

void WaylandPresent::Present(SDL_Surface& canvas, const std::vector<SDL_Rect>& rects) {
  const bool new_texture = !texture_ || texture_size_.x != canvas.w || texture_size_.y != canvas.h;
  if (new_texture) {
    MakeTexture(canvas.w, canvas.h);
    Upload(canvas, {0, 0, canvas.w, canvas.h});
  } else if (rects.empty()) {
    return;
  } else {
    for (const SDL_Rect& rect : rects) {
      Upload(canvas, rect);
    }
  }
  SDL_Point output{0, 0};
  if (SDL_GetRendererOutputSize(renderer_.get(), &output.x, &output.y) != 0) {
    throw ShowFailure("the window's buffer has no size");
  }
  if (output.x != output_size_.x || output.y != output_size_.y) {
    // The renderer learns of a new size from window events, which the event filter keeps.
    SDL_RenderSetViewport(renderer_.get(), nullptr);
    output_size_ = output;
  }
  if (output.x > texture_size_.x || output.y > texture_size_.y) {
    // Until the canvas follows a larger buffer, the rest is black, as the canvas starts.
    SDL_SetRenderDrawColor(renderer_.get(), 0, 0, 0, SDL_ALPHA_OPAQUE);
    SDL_RenderClear(renderer_.get());
  }
  const SDL_Rect whole{0, 0, texture_size_.x, texture_size_.y};
  if (SDL_RenderCopy(renderer_.get(), texture_.get(), &whole, &whole) != 0) {
    throw ShowFailure("cannot draw the picture");
  }
  SDL_RenderPresent(renderer_.get());
}

}  // namespace sunmirrors
