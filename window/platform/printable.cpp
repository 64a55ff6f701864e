/*
 * Cuts the line ends off the tail, then copies the rest byte by byte, escaping control characters.
 */
#include "window/platform/printable.h"

#include <array>

namespace sunmirrors {

std::string Printable(std::string_view text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) {
    text.remove_suffix(1);
  }
  constexpr std::array<char, 16> Hex{'0', '1', '2', '3', '4', '5', '6', '7',
                                     '8', '9', 'a', 'b', 'c', 'd', 'e', 'f'};
  std::string shown;
  shown.reserve(text.size());
  for (const char c : text) {
    // Unsigned, so that bytes from 0x80 up, as in UTF-8, are copied unchanged instead of comparing
    // as negative, below 0x20.
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\n') {
      shown += "\\n";
    } else if (c == '\t') {
      shown += "\\t";
    } else if (c == '\r') {
      shown += "\\r";
    } else if (byte < 0x20 || byte == 0x7f) {
      shown += "\\x";
      // High half first: 0x1b gives 1, then b.
      shown += Hex[byte >> 4];
      shown += Hex[byte & 0xf];
    } else {
      shown += c;
    }
  }
  return shown;
}

}  // namespace sunmirrors
