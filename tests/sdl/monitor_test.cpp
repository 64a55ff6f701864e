// Which monitor a full-screen window covers: under the pointer at start, and after a change.
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "window/platform/x11/x11_screen.h"

namespace sunmirrors {
namespace {

// Two empty results count as equal, and an empty one never equals a rectangle. The fields are
// compared one by one because SDL_Rect is a plain C struct without an operator==.
bool Same(const std::optional<SDL_Rect>& a, const std::optional<SDL_Rect>& b) {
  if (!a || !b) {
    return a.has_value() == b.has_value();
  }
  return a->x == b->x && a->y == b->y && a->w == b->w && a->h == b->h;
}

// Left spans x 0 to 1919 and Right starts at 1920, so they touch without overlapping. Above ends
// where Left begins, as -1200 + 1200 = 0.
constexpr SDL_Rect Left{0, 0, 1920, 1080};
constexpr SDL_Rect Right{1920, 0, 1920, 1080};
constexpr SDL_Rect Above{0, -1200, 1600, 1200};

struct StartCase {
  const char* name;
  std::vector<Monitor> monitors;
  SDL_Point pointer;
  // Empty when there is no monitor to cover.
  std::optional<SDL_Rect> covered;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of the type
// it prints.
void PrintTo(const StartCase& c, std::ostream* out) {
  *out << c.name;
}

class StartMonitor : public testing::TestWithParam<StartCase> {};

TEST_P(StartMonitor, IsTheOneUnderThePointerElseThePrimaryElseTheFirst) {
  const StartCase& c = GetParam();
  EXPECT_TRUE(Same(MonitorUnder(c.monitors, c.pointer), c.covered));
}

// The point (1919, 1079) is the last pixel of Left, since x = 1920 already belongs to Right. The
// case without a primary lists Right first, so its answer shows that list order decides, not
// position.
INSTANTIATE_TEST_SUITE_P(
    Pointers, StartMonitor,
    testing::Values(
        StartCase{"OnTheLeft", {{Left, true}, {Right, false}}, {300, 200}, Left},
        StartCase{"OnTheRight", {{Left, true}, {Right, false}}, {3000, 500}, Right},
        StartCase{"OnTheRightEdgeOfTheLeft", {{Left}, {Right}}, {1919, 1079}, Left},
        StartCase{"AboveAtNegativeY", {{Left}, {Above}}, {10, -5}, Above},
        StartCase{"OffEveryMonitorTakesThePrimary", {{Left}, {Right, true}}, {5000, 5000}, Right},
        StartCase{
            "OffEveryMonitorWithoutPrimaryTakesTheFirst", {{Right}, {Left}}, {-10, -10}, Right},
        StartCase{"NoMonitors", {}, {0, 0}, std::nullopt}),
    [](const testing::TestParamInfo<StartCase>& info) { return std::string(info.param.name); });

struct ChangeCase {
  const char* name;
  std::vector<Monitor> monitors;
  SDL_Rect window;
  std::optional<SDL_Rect> covered;
};

void PrintTo(const ChangeCase& c, std::ostream* out) {
  *out << c.name;
}

class MonitorAfterChange : public testing::TestWithParam<ChangeCase> {};

TEST_P(MonitorAfterChange, IsTheOneHoldingMostOfTheWindow) {
  const ChangeCase& c = GetParam();
  EXPECT_TRUE(Same(MonitorHolding(c.monitors, c.window), c.covered));
}

// In MostlyOnTheRight the window spans x 1000 to 2919: 920 columns lie on Left and 1000 on Right.
// ScreenShrunk expects the monitor's new size, not the window's old one.
INSTANTIATE_TEST_SUITE_P(
    Changes, MonitorAfterChange,
    testing::Values(
        ChangeCase{"ScreenShrunk", {{{0, 0, 1600, 1000}}}, Left, SDL_Rect{0, 0, 1600, 1000}},
        ChangeCase{"ScreenGrown", {{Left}}, SDL_Rect{0, 0, 1024, 768}, Left},
        ChangeCase{"RightMonitorKept", {{Left}, {Right}}, Right, Right},
        ChangeCase{"MostlyOnTheRight", {{Left}, {Right}}, SDL_Rect{1000, 0, 1920, 1080}, Right},
        ChangeCase{"MonitorGoneTakesTheFirst", {{Left}}, Right, Left},
        ChangeCase{"NoMonitors", {}, Left, std::nullopt}),
    [](const testing::TestParamInfo<ChangeCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace sunmirrors
