// Which pointer motions draw a frame before the first one has: only those of a pointer that moved.
#include "window/platform/pointer_gate.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace sunmirrors {
namespace {

// One thing the display reports: a motion to (x, y), the device's own motion, a press, or where
// the pointer rests, told without a motion.
struct Report {
  enum class Kind { Motion, Device, Press, Rest } kind;
  int x = 0;
  int y = 0;
};

Report Motion(int x, int y) {
  return {Report::Kind::Motion, x, y};
}
Report Press(int x, int y) {
  return {Report::Kind::Press, x, y};
}
Report Rest(int x, int y) {
  return {Report::Kind::Rest, x, y};
}
constexpr Report Device{Report::Kind::Device};

struct Case {
  const char* name;
  bool device_motion_reported;
  std::vector<Report> reports;
  std::vector<bool> drawn;  // for each motion, in order
};

void PrintTo(const Case& c, std::ostream* out) {
  *out << c.name;
}

class GateCase : public testing::TestWithParam<Case> {};

TEST_P(GateCase, DrawsOnlyForRealMoves) {
  const Case& c = GetParam();
  PointerGate gate(c.device_motion_reported);
  std::vector<bool> drawn;
  for (const Report& r : c.reports) {
    switch (r.kind) {
      case Report::Kind::Motion:
        drawn.push_back(gate.Moved(r.x, r.y));
        break;
      case Report::Kind::Device:
        gate.DeviceMoved();
        break;
      case Report::Kind::Press:
        gate.Pressed(r.x, r.y);
        break;
      case Report::Kind::Rest:
        gate.RestsAt(r.x, r.y);
        break;
    }
  }
  EXPECT_EQ(drawn, c.drawn);
}

INSTANTIATE_TEST_SUITE_P(
    Motions, GateCase,
    testing::Values(
        // X11: a window placed and moved under a resting pointer reports motions, no device motion.
        Case{"X11WindowPlacedUnderRestingPointer",
             true,
             {Motion(300, 200), Motion(0, 32), Motion(0, 0)},
             {false, false, false}},
        Case{"X11DeviceMoveDrawsAndAllLaterMotionsToo",
             true,
             {Motion(300, 200), Device, Motion(700, 100), Motion(0, 0)},
             {false, true, true}},
        Case{"X11PressMakesThePointerLive",
             true,
             {Motion(5, 5), Press(5, 5), Motion(6, 5)},
             {false, true}},
        // After the first frame: a window restored under the resting pointer reports its place.
        Case{"RestoredUnderTheLastFramesPlace",
             true,
             {Device, Motion(700, 100), Motion(700, 100), Motion(701, 100)},
             {true, false, true}},
        Case{"WindowMovedUnderThePointer",
             true,
             {Device, Motion(700, 100), Motion(650, 80)},
             {true, true}},
        Case{"PressThenMotionAtThePressPlace", true, {Press(10, 10), Motion(10, 10)}, {false}},
        // Wayland: the first place seen is where the pointer rests.
        Case{"WaylandEntryAtRest", false, {Motion(400, 300), Motion(400, 300)}, {false, false}},
        Case{"WaylandMoveAwayFromRest",
             false,
             {Motion(400, 300), Motion(401, 300), Motion(400, 300)},
             {false, true, true}},
        Case{"WaylandPressBeforeAnyMotion", false, {Press(1, 1), Motion(400, 300)}, {true}},
        // Windows under Wine: no motion when the window appears; the rest is told instead.
        Case{"RestToldFirstMoveDraws", false, {Rest(400, 300), Motion(500, 310)}, {true}},
        Case{"RestToldMotionThereDoesNot",
             false,
             {Rest(400, 300), Motion(400, 300), Motion(401, 300)},
             {false, true}},
        Case{"RestToldAfterAMotionChangesNothing",
             false,
             {Motion(400, 300), Rest(10, 10), Motion(10, 10)},
             {false, true}}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace sunmirrors
