#include <gtest/gtest.h>

#include <cmath>

#include "field/geometry.h"

namespace sunmirrors {
namespace {

struct BearingCase {
  double dx;
  double dy;
  double degrees;
};

class BearingTable : public testing::TestWithParam<BearingCase> {};

TEST_P(BearingTable, GivesTheDirectionInDegrees) {
  const BearingCase& c = GetParam();
  EXPECT_NEAR(Bearing(c.dx, c.dy), c.degrees, 1e-4) << "(" << c.dx << ", " << c.dy << ")";
}

INSTANTIATE_TEST_SUITE_P(
    AxesQuadrantsAndOrigin, BearingTable,
    testing::Values(BearingCase{1, 0, 0}, BearingCase{0, 1, 90}, BearingCase{-1, 0, 180},
                    BearingCase{0, -1, 270}, BearingCase{0, 0, 90}, BearingCase{1, 1, 45},
                    BearingCase{-1, 1, 135}, BearingCase{-1, -1, 225}, BearingCase{1, -1, 315},
                    // From pivot (512, 618) to the pointer at (700, 100).
                    BearingCase{188, -518, 289.9476},
                    // From the side pivots toward (700, 100).
                    BearingCase{313, -518, 301.1423}, BearingCase{63, -518, 276.9343},
                    // Far off and nearly level: no overflow, no division by zero.
                    BearingCase{1e30, 1, 0}, BearingCase{-1e-30, 1e30, 90}));

TEST(Bearing, StaysInAFullTurnOverAGrid) {
  for (int dx = -50; dx <= 50; ++dx) {
    for (int dy = -50; dy <= 50; ++dy) {
      const double t = Bearing(dx, dy);
      ASSERT_GE(t, 0);
      ASSERT_LT(t, 360);
      if (dx != 0 || dy != 0) {
        // Pointing along the bearing reaches (dx, dy).
        const double r = std::hypot(dx, dy);
        ASSERT_NEAR(std::cos(Radians(t)) * r, dx, 1e-9);
        ASSERT_NEAR(std::sin(Radians(t)) * r, dy, 1e-9);
      }
    }
  }
}

TEST(Pi, IsArctangentOfOneTimesFourExactly) {
  EXPECT_EQ(Pi, std::atan(1.0) * 4);
}

}  // namespace
}  // namespace sunmirrors
