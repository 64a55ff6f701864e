#include "window/canvas/printed_line.h"

#include "field/palette.h"

namespace sunmirrors {
namespace {

constexpr Uint32 OpaqueBlack = 0xFF000000U;

// A streaming texture, not SDL_CreateTextureFromSurface's static one: from SDL 3.4 the software
// renderer run-length encodes a static texture, and that blit rounds each blended channel one
// below the plain blit's, so the text would differ between SDL releases and from its copy.
SDL_Texture* TextureOf(SDL_Renderer& renderer, const SDL_Surface& pixels) {
  SDL_Texture* texture =
      SDL_CreateTexture(&renderer, pixels.format, SDL_TEXTUREACCESS_STREAMING, pixels.w, pixels.h);
  if (texture != nullptr && !SDL_UpdateTexture(texture, nullptr, pixels.pixels, pixels.pitch)) {
    SDL_DestroyTexture(texture);
    return nullptr;
  }
  return texture;
}

}  // namespace

const PrintedLine::Rendered& PrintedLine::For(SDL_Renderer& renderer, TTF_Font& face,
                                              std::string_view text, Colour colour) {
  if (line_.texture && line_.text == text && line_.colour == colour) {
    return line_;
  }
  line_ = {};
  line_.text = text;
  line_.colour = colour;
  const SDL_Color ink{RedOf(colour), GreenOf(colour), BlueOf(colour), SDL_ALPHA_OPAQUE};
  // An empty line renders as nothing: SDL_ttf refuses zero-width text.
  if (SDL_Surface* glyphs = TTF_RenderText_Blended(&face, line_.text.c_str(), 0, ink)) {
    line_.width = glyphs->w;
    line_.height = glyphs->h;
    line_.texture.reset(TextureOf(renderer, *glyphs));
    SDL_SetTextureBlendMode(line_.texture.get(), SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(line_.texture.get(), SDL_SCALEMODE_NEAREST);
    // The same blit as printing does, once, onto black.
    if (SDL_Surface* blended = SDL_CreateSurface(glyphs->w, glyphs->h, SDL_PIXELFORMAT_ARGB8888)) {
      SDL_FillSurfaceRect(blended, nullptr, OpaqueBlack);
      SDL_BlitSurface(glyphs, nullptr, blended, nullptr);
      line_.over_black.reset(TextureOf(renderer, *blended));
      SDL_SetTextureBlendMode(line_.over_black.get(), SDL_BLENDMODE_NONE);
      SDL_SetTextureScaleMode(line_.over_black.get(), SDL_SCALEMODE_NEAREST);
      SDL_DestroySurface(blended);
    }
    SDL_DestroySurface(glyphs);
  }
  return line_;
}

}  // namespace sunmirrors
