/*
 * Opens a face and lowers its size until a line fits, with one TTF_Quit for each successful
 * TTF_Init.
 */
#include "window/canvas/font.h"

#include <SDL3_ttf/SDL_ttf.h>

#include <stdexcept>
#include <utility>

namespace sunmirrors {

void Font::Closer::operator()(TTF_Font* face) const {
  TTF_CloseFont(face);
  TTF_Quit();  // balances the TTF_Init of the constructor
}

namespace {

TTF_Font* Open(const FontFile& file, int size) {
  if (file.carried.empty()) {
    return TTF_OpenFont(file.path.c_str(), static_cast<float>(size));
  }
  SDL_IOStream* bytes = SDL_IOFromConstMem(file.carried.data(), file.carried.size());
  // True makes SDL_ttf close the stream, even when opening fails.
  return bytes != nullptr ? TTF_OpenFontIO(bytes, true, static_cast<float>(size)) : nullptr;
}

}  // namespace

Font::Font(FontFile file, int max_line_height) : file_(std::move(file)) {
  if (!TTF_Init()) {
    throw std::runtime_error(std::string("no font: SDL_ttf cannot start: ") + SDL_GetError());
  }
  TTF_Font* face = Open(file_, max_line_height);
  if (face == nullptr) {
    const std::string why = SDL_GetError();
    // No Closer runs for a null face, so TTF_Init is balanced here.
    TTF_Quit();
    throw std::runtime_error("no font: cannot open " + file_.path + ": " + why);
  }
  face_.reset(face);
  // For 13, a face 15 pixels high at size 13 is retried at 12 and so on down; size 1 stays even if
  // too tall.
  for (int size = max_line_height; size > 1 && TTF_GetFontHeight(face) > max_line_height; --size) {
    TTF_SetFontSize(face, static_cast<float>(size - 1));
  }
  line_height_ = TTF_GetFontHeight(face);
}

}  // namespace sunmirrors
