/*
 * Opens a font at the largest size whose line fits a height limit, with each successful TTF_Init
 * matched by one TTF_Quit.
 */
#include "window/canvas/font.h"

#include <SDL_ttf.h>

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
    return TTF_OpenFont(file.path.c_str(), size);
  }
  // The bytes are read in place, not copied, so they must outlive the face.
  SDL_RWops* bytes = SDL_RWFromConstMem(file.carried.data(), static_cast<int>(file.carried.size()));
  return bytes != nullptr ? TTF_OpenFontRW(bytes, 1, size) : nullptr;
}

}  // namespace

Font::Font(FontFile file, int max_line_height) : file_(std::move(file)) {
  if (TTF_Init() != 0) {
    throw std::runtime_error(std::string("no font: SDL_ttf cannot start: ") + TTF_GetError());
  }
  TTF_Font* face = Open(file_, max_line_height);
  if (face == nullptr) {
    const std::string why = TTF_GetError();
    // No face was opened, so Closer will not run to balance TTF_Init.
    TTF_Quit();
    throw std::runtime_error("no font: cannot open " + file_.path + ": " + why);
  }
  face_.reset(face);
  // Steps down from the limit, stopping at size 1 even if its line is still too tall.
  for (int size = max_line_height; size > 1 && TTF_FontHeight(face) > max_line_height; --size) {
    TTF_SetFontSize(face, size - 1);
  }
  line_height_ = TTF_FontHeight(face);
}

}  // namespace sunmirrors
