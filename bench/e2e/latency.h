// What the side-by-side benches share: milliseconds of a steady clock, a median, and the wait
// for a moved pointer's pixel to turn green.
#pragma once

#include <algorithm>
#include <chrono>
#include <optional>
#include <vector>

#include "field/palette.h"
#include "tests/xserver/x_client.h"

namespace sunmirrors::bench {

using Clock = std::chrono::steady_clock;

inline double Ms(Clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

// The middle of the figures, or -1 when there are none.
inline double Median(std::vector<double> v) {
  if (v.empty()) {
    return -1;
  }
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// Times, from `sent`, until the pixel at (x, y) turns green (every sun ray starts at the
// pointer); nullopt if it does not within 2 s.
inline std::optional<double> UntilGreen(testing_x::XClient& x, int at_x, int at_y,
                                        Clock::time_point sent = Clock::now()) {
  while (Clock::now() < sent + std::chrono::milliseconds(2000)) {
    if (x.PixelAt(at_x, at_y) == Green) {
      return Ms(Clock::now() - sent);
    }
  }
  return std::nullopt;
}

// Moves the pointer to (x, y) and times, from before the request, until its frame shows: the
// sync's reply can come back behind a client's drawing, which would start the clock late.
inline std::optional<double> MoveToVisible(testing_x::XClient& x, int at_x, int at_y) {
  const auto sent = Clock::now();
  x.MoveTo(at_x, at_y);
  x.Sync();
  return UntilGreen(x, at_x, at_y, sent);
}

// The same, the pointer moved by the difference from where it is: Wine takes an absolute XTest
// move's raw motion for a move by (x, y), and would draw a frame there first. The clock starts
// before the XTest request, as e2e_bench's: by the time the sync's reply is back the Linux
// program has nearly drawn its frame, while Wine's clients are still to receive the move.
inline std::optional<double> MoveByToVisible(testing_x::XClient& x, int at_x, int at_y) {
  const auto [from_x, from_y] = x.PointerAt();
  const auto sent = Clock::now();
  x.MoveBy(at_x - from_x, at_y - from_y);
  x.Sync();
  return UntilGreen(x, at_x, at_y, sent);
}

}  // namespace sunmirrors::bench
