// What the desktop tests share: time budgets, the program's environment, where the pointer rests,
// driving moves from an origin, watching a picture hold, and how a run must end.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "tests/xserver/child_process.h"
#include "tests/xserver/replay.h"
#include "tests/xserver/session_bus.h"
#include "tests/xserver/x_client.h"

namespace sunmirrors::testing_x {

using std::chrono::milliseconds;
using std::chrono::seconds;

// Sanitizer builds run several times slower; the budgets are for the program as shipped.
constexpr int TimeFactor = SUNMIRRORS_TIME_FACTOR;
constexpr milliseconds Budget(int ms) {
  return milliseconds(ms * TimeFactor);
}

// How long a picture must hold to count as staying as it is.
constexpr milliseconds Hold = Budget(500);

// Where the pointer rests while the program starts, from the top-left of the area it covers.
constexpr int ParkX = 300;
constexpr int ParkY = 200;

// The program's environment on an X display of the test's own: X11 only, and no session bus
// (see NoSessionBus for why).
inline std::vector<EnvChange> ProgramOnX(const std::string& display) {
  return {{"DISPLAY", display},
          {"WAYLAND_DISPLAY", std::nullopt},
          {"SDL_VIDEODRIVER", std::nullopt},
          NoSessionBus()};
}

// A window's or an area's place, for messages: WxH+X+Y.
inline std::string Describe(const WindowGeometry& g) {
  return std::to_string(g.width) + "x" + std::to_string(g.height) + "+" + std::to_string(g.x) +
         "+" + std::to_string(g.y);
}

// CI installs every desktop the tests start, so there one that cannot start is a fault, not a
// machine without it.
inline bool InContinuousIntegration() {
  const char* ci = std::getenv("CI");
  return ci != nullptr && std::string(ci) == "true";
}

inline int Lines(const std::string& text) {
  return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

// Sends the moves as real pointer motions, each at origin + its place; does nothing else.
inline void SendMoves(XClient& x, int origin_x, int origin_y, const std::vector<Step>& steps) {
  for (const Step& step : steps) {
    if (const auto* move = std::get_if<Move>(&step)) {
      x.MoveTo(origin_x + move->x, origin_y + move->y);
    }
  }
  x.Sync();
}

// Brings the pointer from outside into the output of a nested compositor at this place of it.
// weston's X11 backend follows the outer pointer by its relative motions and takes its absolute
// place only when the pointer enters the output window; crossing in sets that place for sure.
inline void EnterOutput(XClient& x, const WindowGeometry& output, int local_x, int local_y) {
  x.MoveTo(output.x + output.width + 16, output.y + output.height + 16);
  x.Sync();
  x.MoveTo(output.x + local_x, output.y + local_y);
  x.Sync();
}

// Watches the area for the whole hold time; the first picture that was not `still`, if any.
inline std::optional<Image> ChangeWithin(XClient& x, const WindowGeometry& area, const Image& still,
                                         milliseconds hold) {
  const Image seen = x.WaitForScreenArea(
      area, [&](const Image& s) { return s != still; }, hold);
  if (seen == still) {
    return std::nullopt;
  }
  return seen;
}

// The program must end within the budget with this exit status.
inline void ExpectEnds(ChildProcess& program, int code, milliseconds budget,
                       const std::string& what) {
  const auto status = program.WaitForExit(budget);
  ASSERT_TRUE(status.has_value()) << what << ": still running after "
                                  << std::chrono::duration_cast<milliseconds>(budget).count()
                                  << " ms; stderr: " << program.Stderr();
  EXPECT_EQ(ExitCode(*status), code)
      << what << ": wait status " << *status << "; stderr: " << program.Stderr();
}

}  // namespace sunmirrors::testing_x
