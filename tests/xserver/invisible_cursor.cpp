/*
 * Writes an Xcursor theme to disk in which one transparent image stands under many pointer names,
 * and returns the environment that selects it. WriteCursor builds each file word by word through
 * Put, so the order of the calls is the file's layout. The caller has to pass the returned
 * variables to the processes that should use the theme.
 */
#include "tests/xserver/invisible_cursor.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace sunmirrors::testing_x {
namespace {

constexpr std::uint32_t ImageChunk = 0xfffd0002U;
// The size the image is listed under, the same as the XCURSOR_SIZE returned below; the picture
// itself is only Side pixels wide.
constexpr std::uint32_t NominalSize = 24;
constexpr std::uint32_t Side = 8;

// Goes byte by byte, lowest first, so the result does not depend on the machine's byte order:
// 0x72756358 is written as 58 63 75 72.
void Put(std::ofstream& out, std::uint32_t value) {
  // Xcursor files are little-endian throughout.
  const char bytes[4] = {static_cast<char>(value & 0xFFU), static_cast<char>((value >> 8U) & 0xFFU),
                         static_cast<char>((value >> 16U) & 0xFFU),
                         static_cast<char>((value >> 24U) & 0xFFU)};
  out.write(bytes, sizeof bytes);
}

// One transparent image of Side x Side pixels: file header, one table entry, the image chunk.
void WriteCursor(const std::filesystem::path& path) {
  std::ofstream out(path, std::ios::binary);
  constexpr std::uint32_t FileHeader = 16;
  constexpr std::uint32_t TableEntry = 12;
  Put(out, 0x72756358U);  // "Xcur"
  Put(out, FileHeader);
  Put(out, 0x10000U);  // file version
  Put(out, 1);         // table entries
  Put(out, ImageChunk);
  Put(out, NominalSize);
  // 16 + 12 = 28, just the seven words of 4 bytes written up to and including this one.
  Put(out, FileHeader + TableEntry);  // where the image chunk starts
  // Nine words of 4 bytes, from this one to the delay; the pixels follow directly.
  Put(out, 36);                       // image chunk header size
  // The chunk repeats the type and size of its table entry, and the two must agree.
  Put(out, ImageChunk);
  Put(out, NominalSize);
  Put(out, 1);  // image version
  Put(out, Side);
  Put(out, Side);
  Put(out, 0);  // hot spot x
  Put(out, 0);  // hot spot y
  Put(out, 0);  // delay
  for (std::uint32_t i = 0; i < Side * Side; ++i) {
    Put(out, 0);  // ARGB, alpha 0
  }
  // A failed open leaves the stream failed through all the Puts, so one check at the end is enough
  // to notice it.
  if (!out) {
    throw std::runtime_error("cannot write the cursor " + path.string());
  }
}

}  // namespace

std::vector<EnvChange> WriteInvisibleCursorTheme(const std::string& directory) {
  const std::filesystem::path theme = std::filesystem::path(directory) / InvisibleCursorTheme;
  // Must come before the files, since an ofstream makes no directories.
  std::filesystem::create_directories(theme / "cursors");
  std::ofstream(theme / "index.theme") << "[Icon Theme]\nName=" << InvisibleCursorTheme << "\n";
  // The names SDL and weston's own clients ask for, in X11 and CSS spelling.
  for (const char* name : {"left_ptr",
                           "default",
                           "arrow",
                           "top_left_arrow",
                           "xterm",
                           "text",
                           "hand1",
                           "hand2",
                           "pointer",
                           "watch",
                           "wait",
                           "progress",
                           "left_ptr_watch",
                           "crosshair",
                           "fleur",
                           "move",
                           "grabbing",
                           "not-allowed",
                           "sb_h_double_arrow",
                           "sb_v_double_arrow",
                           "ew-resize",
                           "ns-resize",
                           "nwse-resize",
                           "nesw-resize",
                           "top_side",
                           "bottom_side",
                           "left_side",
                           "right_side",
                           "top_left_corner",
                           "top_right_corner",
                           "bottom_left_corner",
                           "bottom_right_corner",
                           "dnd-move",
                           "dnd-copy",
                           "dnd-none",
                           "question_arrow"}) {
    WriteCursor(theme / "cursors" / name);
  }
  // XCURSOR_PATH names the directory that holds themes, not the theme's own, which is found in it
  // by name.
  return {
      {"XCURSOR_PATH", directory}, {"XCURSOR_THEME", InvisibleCursorTheme}, {"XCURSOR_SIZE", "24"}};
}

}  // namespace sunmirrors::testing_x
