// The segments last drawn, to tell one drawn again unchanged: such a segment changes no pixel of
// a tile nothing else was drawn into since, and that tile need not be copied to the screen.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "field/surface.h"

namespace sunmirrors {

class SegmentMemo {
 public:
  struct Segment {
    int x1;
    int y1;
    int x2;
    int y2;
    Colour colour;
    int pen;
  };

  // The figure number the same segment was last drawn as, if it is remembered; it is remembered
  // from now on as drawn as this figure.
  std::optional<std::uint32_t> LastDrawnAs(const Segment& segment, std::uint32_t figure);
  void Forget() { count_ = 0; }

 private:
  // A frame draws about fifteen segments.
  static constexpr std::size_t Remembered = 32;
  static_assert(Remembered <= 32, "a search marks the slots it found in one 32-bit word");
  // A segment's numbers in three words. Most segments of a frame are new: a search compares
  // 8-bit hashes first, eight to a word, which neither mispredicts where ends are shared (at the
  // pivots) nor reads every key.
  using Key = std::array<std::uint64_t, 3>;
  static constexpr std::size_t HashesPerWord = 8;

  // The slots whose hash may be this one, a bit each; never leaves out one that is.
  std::uint32_t SlotsHashed(std::uint8_t hash) const;
  void SetHash(std::size_t slot, std::uint8_t hash);
  // The slot becomes the most recently drawn.
  void Unlink(std::size_t slot);
  void LinkNewest(std::size_t slot);

  std::array<Key, Remembered> keys_{};
  std::array<std::uint64_t, Remembered / HashesPerWord> hashes_{};
  std::array<std::uint32_t, Remembered> figures_{};  // the numbers they were last drawn as
  // The slots in the order they were last drawn, oldest first: the oldest is forgotten first.
  std::array<std::uint8_t, Remembered> newer_{};
  std::array<std::uint8_t, Remembered> older_{};
  std::size_t oldest_ = 0;
  std::size_t newest_ = 0;
  std::size_t count_ = 0;
};

}  // namespace sunmirrors
