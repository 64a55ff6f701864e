// The font on Windows: the program carries the face it prints in, so that the one file is the
// whole program and the text is the same as on every other system.
#include "window/platform/windows/carried_font.h"
#include "window/canvas/font.h"
#include "window/platform/font_search.h"

namespace sunmirrors {

Font Font::Find() {
  return {FontFile("the carried font", CarriedFontBytes()), PrintLineHeight};
}

// Nothing to search for: the face is opened when it is taken.
FontSearch::FontSearch() = default;

// NOLINTNEXTLINE(readability-convert-member-functions-to-static): it waits on the search elsewhere
Font FontSearch::Take() {
  return Font::Find();
}

}  // namespace sunmirrors
