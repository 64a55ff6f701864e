/*
 * Remembers up to 32 distinct segments in fixed slots and answers with the figure number each was
 * last drawn as. A lookup narrows the slots by an 8-bit hash and settles on the full key. Found or
 * new, the segment then becomes the newest in a doubly linked order of slots, whose oldest gives
 * way once all are taken.
 */
#include "window/canvas/segment_memo.h"

#include <bit>

namespace sunmirrors {
namespace {

std::uint64_t Pair(int low, int high) {
  return static_cast<std::uint32_t>(low) |
         (static_cast<std::uint64_t>(static_cast<std::uint32_t>(high)) << 32U);
}

std::uint8_t HashOf(const std::array<std::uint64_t, 3>& key) {
  const std::uint64_t mixed = (key[0] * 0x9E3779B97F4A7C15ULL) ^ (key[1] * 0xC2B2AE3D27D4EB4FULL) ^
                              (key[2] * 0x165667B19E3779F9ULL);
  return static_cast<std::uint8_t>(mixed >> 56U);
}

constexpr std::uint64_t EveryLane = 0x0101010101010101ULL;
constexpr std::uint64_t LaneTops = 0x8080808080808080ULL;
// Times the lanes' low bits, it gathers them in the top byte, lane 0 lowest.
constexpr std::uint64_t Gather = 0x0102040810204080ULL;

}  // namespace

std::optional<std::uint32_t> SegmentMemo::LastDrawnAs(const Segment& segment,
                                                      std::uint32_t figure) {
  const Key key{Pair(segment.x1, segment.y1), Pair(segment.x2, segment.y2),
                Pair(static_cast<int>(segment.colour), segment.pen)};
  const std::uint8_t hash = HashOf(key);
  std::uint32_t same_hash = SlotsHashed(hash);
  // Slots from count_ up are unused or left over from before Forget, so their bits are masked off:
  // a count_ of 3 gives the mask 0b111. At 32 the shift would be undefined, and every slot counts
  // anyway.
  if (count_ < Remembered) {
    same_hash &= (1U << count_) - 1;
  }
  for (; same_hash != 0; same_hash &= same_hash - 1) {
    const auto slot = static_cast<std::size_t>(std::countr_zero(same_hash));
    if (keys_[slot] == key) {
      Unlink(slot);
      LinkNewest(slot);
      const std::uint32_t last = figures_[slot];
      figures_[slot] = figure;
      return last;
    }
  }
  std::size_t slot = count_;
  if (count_ < Remembered) {
    ++count_;
  } else {
    slot = oldest_;  // forgotten
    Unlink(slot);
  }
  keys_[slot] = key;
  SetHash(slot, hash);
  figures_[slot] = figure;
  LinkNewest(slot);
  return std::nullopt;
}

std::uint32_t SegmentMemo::SlotsHashed(std::uint8_t hash) const {
  std::uint32_t slots = 0;
  for (std::size_t word = 0; word < hashes_.size(); ++word) {
    // Lanes equal to the hash become zero; a zero lane sets its top bit (and may set the top bit
    // of a lane above it, which the keys then tell apart).
    const std::uint64_t x = hashes_[word] ^ (hash * EveryLane);
    const std::uint64_t zero = (x - EveryLane) & ~x & LaneTops;
    // Lanes 0 and 2 matching leave 0x10001 after the shift by 7, which gathers to 0b101; from word
    // 1 that marks slots 8 and 10.
    slots |= static_cast<std::uint32_t>(((zero >> 7U) * Gather) >> 56U) << (word * HashesPerWord);
  }
  return slots;
}

void SegmentMemo::SetHash(std::size_t slot, std::uint8_t hash) {
  const std::size_t shift = 8 * (slot % HashesPerWord);
  std::uint64_t& word = hashes_[slot / HashesPerWord];
  word = (word & ~(std::uint64_t{0xFF} << shift)) | (std::uint64_t{hash} << shift);
}

void SegmentMemo::Unlink(std::size_t slot) {
  if (slot == newest_) {
    newest_ = older_[slot];
  } else {
    older_[newer_[slot]] = older_[slot];
  }
  if (slot == oldest_) {
    oldest_ = newer_[slot];
  } else {
    newer_[older_[slot]] = newer_[slot];
  }
}

void SegmentMemo::LinkNewest(std::size_t slot) {
  // With a single segment, new or just unlinked, the links hold no valid neighbour, so both ends
  // are set to this slot.
  if (count_ == 1) {
    oldest_ = slot;
  } else {
    newer_[newest_] = static_cast<std::uint8_t>(slot);
    older_[slot] = static_cast<std::uint8_t>(newest_);
  }
  newest_ = slot;
}

}  // namespace sunmirrors
