#include "window/canvas/font.h"

#include <SDL_ttf.h>

#include <stdexcept>

namespace sunmirrors {

void Font::Closer::operator()(TTF_Font* face) const {
  TTF_CloseFont(face);
  TTF_Quit();  // balances the TTF_Init of the constructor
}

Font::Font(const std::string& path, int max_line_height) : path_(path) {
  if (TTF_Init() != 0) {
    throw std::runtime_error(std::string("no font: SDL_ttf cannot start: ") + TTF_GetError());
  }
  TTF_Font* face = TTF_OpenFont(path.c_str(), max_line_height);
  if (face == nullptr) {
    const std::string why = TTF_GetError();
    TTF_Quit();
    throw std::runtime_error("no font: cannot open " + path + ": " + why);
  }
  face_.reset(face);
  for (int size = max_line_height; size > 1 && TTF_FontHeight(face) > max_line_height; --size) {
    TTF_SetFontSize(face, size - 1);
  }
  line_height_ = TTF_FontHeight(face);
}

}  // namespace sunmirrors
