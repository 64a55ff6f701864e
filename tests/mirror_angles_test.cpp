/*
 * Turns the three mirrors for given sun positions and checks the angles left in the field state. A
 * table pins exact angles at the awkward positions, such as the sun on a pivot or straight below
 * it. A second check does without a table: it reflects the sun's ray in each mirror and measures
 * how far the result misses the direction to the target, over random positions on four screens.
 * LayOutField must run before the first frame, since the mirrors turn about the pivots it sets.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "field/field_state.h"
#include "field/geometry.h"
#include "field/layout.h"
#include "field/mirrors.h"
#include "tests/support/recording_surface.h"

namespace sunmirrors {
namespace {

// Turns all three mirrors for a sun at (x, y). The angles end up in f, which carries its state
// from one call to the next.
void Frame(FieldState& f, Surface& surface, float x, float y) {
  Mirror1(f, surface, x, y);
  Mirror2(f, surface, x, y);
  Mirror3(f, surface, x, y);
}

struct AngleCase {
  const char* what;
  float x;
  float y;
  // In degrees, with y growing downwards. For the sun at (700, 100) the centre pivot sees it
  // 70.0524 degrees above level and the target at 90; halfway is 80.0262, and 180 - 80.0262 =
  // 99.9738.
  double theta1;
  double theta2;
  double theta3;
};

class AnglesAt1024x768 : public testing::TestWithParam<AngleCase> {};

// "up and to the right" -> UpAndToTheRight: a test name that says the case, the same in every
// build.
std::string CaseName(const testing::TestParamInfo<AngleCase>& info) {
  std::string name;
  bool word_start = true;
  for (const char* c = info.param.what; *c != '\0'; ++c) {
    // The character functions are undefined for negative values, which a plain char can hold.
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

TEST_P(AnglesAt1024x768, TurnEachMirror) {
  const AngleCase& c = GetParam();
  RecordingSurface surface(1024, 768);
  FieldState f;
  LayOutField(f, surface);
  Frame(f, surface, c.x, c.y);
  EXPECT_NEAR(f.Theta1, c.theta1, 1e-4) << c.what;
  EXPECT_NEAR(f.Theta2, c.theta2, 1e-4) << c.what;
  EXPECT_NEAR(f.Theta3, c.theta3, 1e-4) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    EdgeCases, AnglesAt1024x768,
    testing::Values(
        AngleCase{"up and to the right", 700, 100, 99.9738, -60.3735, -100.5881},
        AngleCase{"straight above the centre pivot", 512, 100, 90, -69.1613, -110.8387},
        AngleCase{"level with the pivots, to their right", 900, 618, -45, -210.9447, -239.0553},
        AngleCase{"on the centre pivot", 512, 618, 0, -210.9447, -149.0553},
        AngleCase{"straight below the centre pivot", 512, 700, 0, -194.3123, -165.6877}),
    CaseName);

// How far the sun's ray, reflected in a mirror with this normal angle, misses the direction
// from the pivot to the target (both as unit vectors).
double ReflectionMiss(double pivot_x, double pivot_y, double theta, const FieldState& f, float x,
                      float y) {
  // Zero when the sun is on the pivot, which would make the division below meaningless; callers
  // must leave that position out.
  const double sun_length = std::hypot(pivot_x - x, pivot_y - y);
  const double dx = (pivot_x - x) / sun_length;
  const double dy = (pivot_y - y) / sun_length;
  // The drawn mirror runs perpendicular to its normal angle.
  const double ux = std::cos(Radians(theta + 90));
  const double uy = std::sin(Radians(theta + 90));
  const double along = dx * ux + dy * uy;
  const double target_length = std::hypot(f.XX - pivot_x, f.YY - pivot_y);
  // Twice the part along the mirror, less the ray itself, keeps that part and flips the part
  // across it: the reflected ray. The result is 0 for a perfect hit and 2 for the opposite
  // direction.
  return std::hypot(2 * along * ux - dx - (f.XX - pivot_x) / target_length,
                    2 * along * uy - dy - (f.YY - pivot_y) / target_length);
}

TEST(Reflection, EveryMirrorSendsTheSunsRayToTheTarget) {
  struct Screen {
    int width;
    int height;
  };
  // A fixed seed, so a failure can be run again with the same generator.
  std::mt19937 random(20261220);
  for (const Screen s : std::vector<Screen>{{1024, 768}, {1920, 1080}, {640, 480}, {3840, 2160}}) {
    RecordingSurface surface(s.width, s.height);
    FieldState f;
    LayOutField(f, surface);
    // Half a screen beyond either edge as well: from -512 to 1536 on a width of 1024.
    std::uniform_int_distribution<int> across(-s.width / 2, s.width * 3 / 2);
    std::uniform_int_distribution<int> down(-s.height / 2, s.height * 3 / 2);
    for (int i = 0; i < 1000; ++i) {
      const int across_pixel = across(random);
      const int down_pixel = down(random);
      const bool on_a_pivot =
          down_pixel == f.RefMirrorY1 && (across_pixel == f.RefMirrorX1 ||
                                          across_pixel == f.MirrorX2 || across_pixel == f.MirrorX3);
      // A sun on a pivot has no direction to reflect.
      if (on_a_pivot) {
        continue;
      }
      const auto x = static_cast<float>(across_pixel);
      const auto y = static_cast<float>(down_pixel);
      Frame(f, surface, x, y);
      // The recording is not needed here and would otherwise grow through a thousand frames.
      surface.calls.clear();
      ASSERT_LT(ReflectionMiss(f.RefMirrorX1, f.RefMirrorY1, f.Theta1, f, x, y), 1e-9)
          << "centre mirror, sun at (" << x << ", " << y << ")";
      ASSERT_LT(ReflectionMiss(f.MirrorX2, f.MirrorY2, f.Theta2, f, x, y), 1e-9)
          << "left mirror, sun at (" << x << ", " << y << ")";
      ASSERT_LT(ReflectionMiss(f.MirrorX3, f.MirrorY3, f.Theta3, f, x, y), 1e-9)
          << "right mirror, sun at (" << x << ", " << y << ")";
    }
  }
}

TEST(Reflection, AMirrorTurnedAQuarterTurnMisses) {
  // The check above must be able to fail: the same frame with the mirrors turned by 90 degrees.
  RecordingSurface surface(1024, 768);
  FieldState f;
  LayOutField(f, surface);
  Frame(f, surface, 700, 100);
  // A quarter turn swaps the parts along and across the mirror, which reverses the reflected ray:
  // the miss is then about 2, well clear of 0.5.
  EXPECT_GT(ReflectionMiss(f.RefMirrorX1, f.RefMirrorY1, f.Theta1 + 90, f, 700, 100), 0.5);
  EXPECT_GT(ReflectionMiss(f.MirrorX2, f.MirrorY2, f.Theta2 + 90, f, 700, 100), 0.5);
  EXPECT_GT(ReflectionMiss(f.MirrorX3, f.MirrorY3, f.Theta3 + 90, f, 700, 100), 0.5);
}

}  // namespace
}  // namespace sunmirrors
