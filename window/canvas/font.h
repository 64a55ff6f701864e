// The font printed text is drawn in: a sans-serif face the system finds, or the program carries,
// sized to fit a 13-pixel line.
#pragma once

#include <SDL3_ttf/SDL_ttf.h>

#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <utility>

namespace sunmirrors {

// The printed line's height in field pixels: the status strip's.
inline constexpr int PrintLineHeight = 13;

// Where a face is read from: a file, or bytes the program carries, which outlive every font.
struct FontFile {
  FontFile(std::string file) : path(std::move(file)) {}  // NOLINT(google-explicit-constructor)
  FontFile(const char* file) : path(file) {}             // NOLINT(google-explicit-constructor)
  FontFile(std::string name, std::span<const std::byte> bytes)
      : path(std::move(name)), carried(bytes) {}

  std::string path;  // the file, or a name for the carried bytes
  std::span<const std::byte> carried;
};

class Font {
 public:
  // Finds and opens the font for PrintLineHeight; throws std::runtime_error naming what is
  // missing. Each system's platform defines it, beside its font search: a Linux desktop asks
  // fontconfig (window/platform/linux/font_find.cpp); Windows and the page open the face they
  // carry (window/platform/windows/carried_font.cpp, window/web/web_font.cpp).
  static Font Find();

  // Opens the face at the largest size whose line is at most max_line_height pixels.
  Font(FontFile file, int max_line_height);

  TTF_Font* Face() const { return face_.get(); }
  int LineHeight() const { return line_height_; }
  const std::string& Path() const { return file_.path; }
  const FontFile& File() const { return file_; }

 private:
  struct Closer {
    void operator()(TTF_Font* face) const;
  };
  FontFile file_;
  std::unique_ptr<TTF_Font, Closer> face_;
  int line_height_ = 0;
};

}  // namespace sunmirrors
