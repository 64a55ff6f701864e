#include "bench/e2e/spots.h"

#include <algorithm>

namespace sunmirrors::bench {

Spot Park(int /*width*/, int height) {
  return {5, height - 5};
}

Spot StartSpot(int width, int height, int k) {
  return {width * 3 / 10, height / 10 + k % 2};
}

Spot LatencySpot(int width, int height, int k) {
  const int side = k % 2 == 0 ? width * 13 / 100 : width * 86 / 100;
  return {side + k % 17, height * 55 / 1000 + (k % 40) * std::max(1, height / 216)};
}

Spot SettleSpot(int width, int height) {
  return {width * 40 / 100, height * 8 / 100};
}

Spot FloodSpot(int width, int height, int i) {
  return {width * 5 / 100 + (i * 7) % (width * 68 / 100),
          height * 14 / 100 + (i * 13) % (height * 37 / 100)};
}

Spot FloodEnd(int width, int height, int r) {
  // Each further up and right of the one before, out of reach of the rays drawn from it.
  return {width * 95 / 100 + 3 * r, height * 6 / 100 - 3 * r};
}

}  // namespace sunmirrors::bench
