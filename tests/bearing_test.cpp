#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <string>

#include "field/geometry.h"

namespace sunmirrors {
namespace {

struct BearingCase {
  const char* what;
  double dx;
  double dy;
  double degrees;
};

class BearingTable : public testing::TestWithParam<BearingCase> {};

// "plus x, minus y" -> PlusXMinusY: a test name that says the case, the same in every build.
std::string CaseName(const testing::TestParamInfo<BearingCase>& info) {
  std::string name;
  bool word_start = true;
  for (const char* c = info.param.what; *c != '\0'; ++c) {
    const auto ch = static_cast<unsigned char>(*c);
    if (std::isalnum(ch) == 0) {
      word_start = true;
      continue;
    }
    name += word_start ? static_cast<char>(std::toupper(ch)) : static_cast<char>(ch);
    word_start = false;
  }
  return name;
}

TEST_P(BearingTable, GivesTheDirectionInDegrees) {
  const BearingCase& c = GetParam();
  EXPECT_NEAR(Bearing(c.dx, c.dy), c.degrees, 1e-4) << "(" << c.dx << ", " << c.dy << ")";
}

INSTANTIATE_TEST_SUITE_P(
    AxesQuadrantsAndOrigin, BearingTable,
    testing::Values(BearingCase{"plus x", 1, 0, 0}, BearingCase{"plus y", 0, 1, 90},
                    BearingCase{"minus x", -1, 0, 180}, BearingCase{"minus y", 0, -1, 270},
                    BearingCase{"origin", 0, 0, 90}, BearingCase{"plus x, plus y", 1, 1, 45},
                    BearingCase{"minus x, plus y", -1, 1, 135},
                    BearingCase{"minus x, minus y", -1, -1, 225},
                    BearingCase{"plus x, minus y", 1, -1, 315},
                    // From pivot (512, 618) to the pointer at (700, 100).
                    BearingCase{"centre pivot to the pointer", 188, -518, 289.9476},
                    // From the side pivots toward (700, 100).
                    BearingCase{"left pivot to the pointer", 313, -518, 301.1423},
                    BearingCase{"right pivot to the pointer", 63, -518, 276.9343},
                    // Far off and nearly level: no overflow, no division by zero.
                    BearingCase{"far off along x", 1e30, 1, 0},
                    BearingCase{"far off along y", -1e-30, 1e30, 90}),
    CaseName);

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
