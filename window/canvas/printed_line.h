// The last line printed, kept as a texture: the frame prints the same line every time. Also as
// already blended over black, copied where the line lands on known black.
#pragma once

#include <SDL3/SDL.h>
#include <SDL3_ttf/SDL_ttf.h>

#include <memory>
#include <string>
#include <string_view>

#include "field/surface.h"

namespace sunmirrors {

class PrintedLine {
 public:
  struct TextureFree {
    void operator()(SDL_Texture* t) const { SDL_DestroyTexture(t); }
  };
  struct Rendered {
    std::string text;
    Colour colour = 0;
    std::unique_ptr<SDL_Texture, TextureFree> texture;  // none for an empty line
    std::unique_ptr<SDL_Texture, TextureFree> over_black;
    int width = 0;
    int height = 0;
  };

  // The line in this face and colour, rendered for the renderer unless it was the last one.
  const Rendered& For(SDL_Renderer& renderer, TTF_Font& face, std::string_view text, Colour colour);
  // Before the renderer its textures belong to goes.
  void Forget() { line_ = {}; }

 private:
  Rendered line_;
};

}  // namespace sunmirrors
