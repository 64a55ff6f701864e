// The font in the browser: the page carries its own file (no fontconfig there), opened by the same
// size rule as on the desktop.
#include "window/web/web_font.h"
#include "window/canvas/scaled_surface.h"

namespace sunmirrors {
namespace {

constexpr const char* EmbeddedFontPath = "/sunmirrors/font.ttf";

}  // namespace

Font EmbeddedFont(double ratio) {
  return FontAtScale(EmbeddedFontPath, ratio);
}

Font Font::Find() {
  return EmbeddedFont(1);
}

}  // namespace sunmirrors
