// Looks the font up through fontconfig on a thread of its own while the display is opened.
#pragma once

#include <future>
#include <string>

#include "window/canvas/font.h"

namespace sunmirrors {

// fontconfig reads its whole configuration and cache before it matches anything, which takes
// about as long as SDL opening the display; the two need not wait for each other.
class FontSearch {
 public:
  FontSearch();
  // Waits for the search and opens the font; throws what Font::Find throws.
  Font Take();

 private:
  std::future<std::string> path_;
};

}  // namespace sunmirrors
