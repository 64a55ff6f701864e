#include "window/canvas/segment_memo.h"

#include <algorithm>
#include <utility>

namespace sunmirrors {
namespace {

// A frame draws about fifteen segments.
constexpr std::size_t RememberedSegments = 32;

bool Same(const SegmentMemo::Segment& a, const SegmentMemo::Segment& b) {
  return a.x1 == b.x1 && a.y1 == b.y1 && a.x2 == b.x2 && a.y2 == b.y2 && a.colour == b.colour &&
         a.pen == b.pen;
}

}  // namespace

std::optional<std::uint32_t> SegmentMemo::LastDrawnAs(const Segment& segment,
                                                      std::uint32_t figure) {
  const auto same = std::find_if(drawn_.begin(), drawn_.end(),
                                 [&](const Drawn& d) { return Same(d.segment, segment); });
  if (same != drawn_.end()) {
    return std::exchange(same->figure, figure);
  }
  if (drawn_.size() < RememberedSegments) {
    drawn_.push_back({segment, figure});
  } else {
    *std::min_element(drawn_.begin(), drawn_.end(), [](const Drawn& a, const Drawn& b) {
      return a.figure < b.figure;
    }) = {segment, figure};
  }
  return std::nullopt;
}

}  // namespace sunmirrors
