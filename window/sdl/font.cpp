/*
 * Gets a sans-serif font file from fontconfig and opens it with SDL_ttf at a size whose line fits
 * a given height. Font::Find joins the two steps; a caller that knows the path can go straight to
 * the constructor. A font that cannot be found or opened throws runtime_error.
 */
#include "window/sdl/font.h"

#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include <stdexcept>

namespace sunmirrors {
namespace {

constexpr int PrintLineHeight = 13;  // the status strip's height
constexpr const char* FontPattern = "sans-serif:scalable=true";

std::string MatchFontFile() {
  FcConfig* config = FcInitLoadConfigAndFonts();
  if (config == nullptr) {
    throw std::runtime_error("no font: fontconfig could not load its configuration");
  }
  std::string file;
  FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(FontPattern));
  if (pattern != nullptr) {
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    if (FcPattern* match = FcFontMatch(config, pattern, &result); match != nullptr) {
      // The string belongs to match, so it is copied into file before match is destroyed.
      FcChar8* path = nullptr;
      if (FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path != nullptr) {
        file = reinterpret_cast<const char*>(path);
      }
      FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
  }
  FcConfigDestroy(config);
  if (file.empty()) {
    throw std::runtime_error(
        "no font: fontconfig finds no sans-serif font (install fonts-dejavu-core)");
  }
  return file;
}

}  // namespace

void Font::Closer::operator()(TTF_Font* face) const {
  TTF_CloseFont(face);
  TTF_Quit();  // balances the TTF_Init of the constructor
}

Font Font::Find() {
  return {MatchFontFile(), PrintLineHeight};
}

Font::Font(const std::string& path, int max_line_height) : path_(path) {
  if (TTF_Init() != 0) {
    throw std::runtime_error(std::string("no font: SDL_ttf cannot start: ") + TTF_GetError());
  }
  TTF_Font* face = TTF_OpenFont(path.c_str(), max_line_height);
  if (face == nullptr) {
    // Copied before TTF_Quit can disturb the error text. face_ is still empty, so its closer will
    // not balance TTF_Init here.
    const std::string why = TTF_GetError();
    TTF_Quit();
    throw std::runtime_error("no font: cannot open " + path + ": " + why);
  }
  face_.reset(face);
  // A face's line is often taller than the size asked for. With a limit of 13 and a height of 16
  // at size 13, sizes 12, 11 and so on are tried until the height fits or size 1 is reached.
  for (int size = max_line_height; size > 1 && TTF_FontHeight(face) > max_line_height; --size) {
    TTF_SetFontSize(face, size - 1);
  }
  line_height_ = TTF_FontHeight(face);
}

}  // namespace sunmirrors
