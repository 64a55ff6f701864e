// Compares recorded surface calls with expected ones, coordinates to a tolerance.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tests/support/recording_surface.h"

namespace sunmirrors {

// Walks both lists in step and fails at the first differing call, giving its index and both calls.
// Lengths are compared only once the shared prefix matches, so a wrong call is reported before a
// missing one.
inline testing::AssertionResult CallsNear(const std::vector<Call>& actual,
                                          const std::vector<Call>& expected, float tolerance) {
  const std::size_t n = std::min(actual.size(), expected.size());
  for (std::size_t i = 0; i < n; ++i) {
    const Call& a = actual[i];
    const Call& e = expected[i];
    // The bound is inclusive, and a NaN coordinate fails it even against NaN.
    const bool near = std::abs(a.x1 - e.x1) <= tolerance && std::abs(a.y1 - e.y1) <= tolerance &&
                      std::abs(a.x2 - e.x2) <= tolerance && std::abs(a.y2 - e.y2) <= tolerance;
    if (a.op != e.op || a.colour != e.colour || a.value != e.value || a.text != e.text || !near) {
      return testing::AssertionFailure() << "call " << i << " is " << a << ", expected " << e;
    }
  }
  if (actual.size() != expected.size()) {
    auto failure = testing::AssertionFailure();
    // n is the shorter length, so the longer list has this element: with 3 actual and 2 expected,
    // actual[2].
    failure << actual.size() << " calls, expected " << expected.size()
            << "; first extra: " << (actual.size() > n ? actual[n] : expected[n]);
    return failure;
  }
  return testing::AssertionSuccess();
}

}  // namespace sunmirrors
