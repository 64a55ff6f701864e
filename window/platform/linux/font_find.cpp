// Finding the font through fontconfig, on desktops that have it.
#include <fontconfig/fontconfig.h>

#include <future>
#include <stdexcept>
#include <string>

#include "window/canvas/font.h"
#include "window/platform/font_search.h"

namespace sunmirrors {
namespace {

constexpr const char* FontPattern = "sans-serif:scalable=true";

// Loads a configuration of its own and destroys it, leaving fontconfig's current one alone.
std::string MatchFontFile() {
  FcConfig* config = FcInitLoadConfigAndFonts();
  if (config == nullptr) {
    throw std::runtime_error("no font: fontconfig could not load its configuration");
  }
  std::string file;
  FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(FontPattern));
  if (pattern != nullptr) {
    // Both substitutions must precede the match: the configuration's rules add real families for
    // the sans-serif alias, then defaults fill what is still unset.
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    if (FcPattern* match = FcFontMatch(config, pattern, &result); match != nullptr) {
      FcChar8* path = nullptr;
      if (FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path != nullptr) {
        // The path belongs to the match, so it is copied before the match is destroyed.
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

Font Font::Find() {
  return {MatchFontFile(), PrintLineHeight};
}

// With launch::async the search starts on its own thread now; a deferred one would wait for
// Take().
FontSearch::FontSearch() : path_(std::async(std::launch::async, MatchFontFile)) {}

Font FontSearch::Take() {
  // get() rethrows what the search threw and empties the future, so Take() works once.
  return {path_.get(), PrintLineHeight};
}

}  // namespace sunmirrors
