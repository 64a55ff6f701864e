// The font printed text is drawn in: a sans-serif face found through fontconfig, sized to fit a
// 13-pixel line.
#pragma once

#include <SDL_ttf.h>

#include <memory>
#include <string>

namespace sunmirrors {

// The printed line's height in field pixels: the status strip's.
inline constexpr int PrintLineHeight = 13;

class Font {
 public:
  // Finds and opens the font for PrintLineHeight; throws std::runtime_error naming what is
  // missing. The desktop asks fontconfig; the page opens the file it carries.
  static Font Find();

  // Opens the font file at the largest size whose line is at most max_line_height pixels.
  Font(const std::string& path, int max_line_height);

  TTF_Font* Face() const { return face_.get(); }
  int LineHeight() const { return line_height_; }
  const std::string& Path() const { return path_; }

 private:
  struct Closer {
    void operator()(TTF_Font* face) const;
  };
  std::string path_;
  std::unique_ptr<TTF_Font, Closer> face_;
  int line_height_ = 0;
};

}  // namespace sunmirrors
