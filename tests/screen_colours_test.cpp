// The colours a user sees, read back from the X server after one real pointer move and held
// against RGB values written here: the other picture tests take theirs from the program's own
// palette and canvas, so a wrong colour there would pass them all.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "tests/xserver/child_process.h"
#include "tests/xserver/session_bus.h"
#include "tests/xserver/x_client.h"
#include "tests/xserver/xvfb.h"

namespace sunmirrors::testing_x {
namespace {

constexpr Colour Background = Rgb(0, 0, 0);
constexpr Colour RingRed = Rgb(255, 0, 0);
constexpr Colour PivotYellow = Rgb(255, 255, 0);
constexpr Colour MirrorRose = Rgb(255, 0, 127);
constexpr Colour RayGreen = Rgb(0, 127, 0);

constexpr int Width = 1024;
constexpr int Height = 768;
// The message's rows: its line is 13 high, the strip it is printed over; some fonts' glyphs
// reach a row or two below (DejaVu Sans ExtraLight's, row 13). No figure comes up here.
constexpr int MessageBottom = 19;

struct Point {
  double x;
  double y;
};

// The sun low on the left, a little below the pivots: the mirrors then lean 33 to 60 degrees,
// rising to the right, and every ray leaves its pivot upwards or to the left, so the corner of
// each pivot's 3 x 3 dot below and right of the pivot is left yellow by the figures drawn over it.
constexpr Point Sun{20, 640};
constexpr Point Target{Width / 2.0, Height / 2.0};
// 125 pixels apart, 150 above the bottom edge.
constexpr std::array<Point, 3> Pivots{{{Width / 2.0 - 125, Height - 150.0},
                                       {Width / 2.0, Height - 150.0},
                                       {Width / 2.0 + 125, Height - 150.0}}};

Point Along(Point from, Point to, double share) {
  return {from.x + (to.x - from.x) * share, from.y + (to.y - from.y) * share};
}

Point Unit(Point from, Point to) {
  const double length = std::hypot(to.x - from.x, to.y - from.y);
  return {(to.x - from.x) / length, (to.y - from.y) / length};
}

// The mirror that sends the sun's ray to the target is perpendicular to the bisector of the
// directions from its pivot to the sun and to the target; a point this far along it.
Point OnMirror(Point pivot, double distance) {
  const Point to_sun = Unit(pivot, Sun);
  const Point to_target = Unit(pivot, Target);
  const Point normal = Unit({0, 0}, {to_sun.x + to_target.x, to_sun.y + to_target.y});
  return {pivot.x - normal.y * distance, pivot.y + normal.x * distance};
}

std::string Describe(Colour c) {
  std::ostringstream out;
  out << "(" << int{RedOf(c)} << ", " << int{GreenOf(c)} << ", " << int{BlueOf(c)} << ")";
  return out.str();
}

// A place that must show a colour: the pixel itself, or, with reach 1, some pixel of the 3 x 3
// square around it.
struct Place {
  std::string what;
  Point at;
  Colour colour;
  int reach = 0;
};

std::vector<Place> Places() {
  const std::array<const char*, 3> names{"left", "centre", "right"};
  std::vector<Place> places;
  // The ring's upper half, radius 10 around the target; the rays all run below it.
  for (int degrees = 0; degrees <= 180; degrees += 30) {
    const double r = degrees * std::acos(-1.0) / 180;
    places.push_back({"the ring at " + std::to_string(degrees) + " degrees",
                      {Target.x + 10 * std::cos(r), Target.y - 10 * std::sin(r)},
                      RingRed});
  }
  for (std::size_t i = 0; i < Pivots.size(); ++i) {
    const Point pivot = Pivots.at(i);
    const std::string name = names.at(i);
    places.push_back({"the " + name + " pivot's dot", pivot, PivotYellow, 1});
    for (const double distance : {-30.0, 30.0}) {
      places.push_back({"the " + name + " mirror, 30 pixels from its pivot",
                        OnMirror(pivot, distance), MirrorRose});
    }
    // Halfway along the sun's ray, far from the mirrors; three quarters of the way down the
    // target's ray, clear of the ring and of the lines the first frame erases in black.
    places.push_back({"the " + name + " sun ray", Along(Sun, pivot, 0.5), RayGreen});
    places.push_back({"the " + name + " target ray", Along(Target, pivot, 0.75), RayGreen});
  }
  // Where no figure comes near: the strip right of the message, and open sky and ground.
  for (const Point open :
       std::vector<Point>{{600, 6}, {1000, 6}, {900, 100}, {100, 250}, {900, 740}, {512, 740}}) {
    places.push_back({"open black", open, Background});
  }
  return places;
}

bool Shows(const Image& screen, const Place& place) {
  const int x = static_cast<int>(std::lround(place.at.x));
  const int y = static_cast<int>(std::lround(place.at.y));
  for (int dy = -place.reach; dy <= place.reach; ++dy) {
    for (int dx = -place.reach; dx <= place.reach; ++dx) {
      if (screen.At(x + dx, y + dy) == place.colour) {
        return true;
      }
    }
  }
  return false;
}

// What is wrong with the picture, one line each; empty when nothing is.
std::vector<std::string> Faults(const Image& screen) {
  std::vector<std::string> faults;
  for (const Place& place : Places()) {
    if (!Shows(screen, place)) {
      const int x = static_cast<int>(std::lround(place.at.x));
      const int y = static_cast<int>(std::lround(place.at.y));
      faults.push_back(place.what + " at (" + std::to_string(x) + ", " + std::to_string(y) +
                       "): " + Describe(screen.At(x, y)) + " where " + Describe(place.colour) +
                       (place.reach > 0 ? " should be near" : " should be"));
    }
  }
  // Below the message, nothing but the figures' colours and black, anywhere.
  const std::array<Colour, 5> figures{Background, RingRed, PivotYellow, MirrorRose, RayGreen};
  for (int y = MessageBottom + 1; y < Height; ++y) {
    for (int x = 0; x < Width; ++x) {
      const Colour c = screen.At(x, y);
      if (std::find(figures.begin(), figures.end(), c) == figures.end()) {
        faults.push_back("(" + std::to_string(x) + ", " + std::to_string(y) + ") is " +
                         Describe(c) + ", no figure's colour");
        return faults;
      }
    }
  }
  // The message is white on black: its smoothed edges are greys, and its strokes light. How
  // light depends on the font: DejaVu Sans has pure white pixels, DejaVu Sans ExtraLight none
  // brighter than 185, Nimbus Mono 210.
  int lightest = 0;
  for (int y = 0; y <= MessageBottom; ++y) {
    for (int x = 0; x < Width; ++x) {
      const Colour c = screen.At(x, y);
      if (RedOf(c) != GreenOf(c) || GreenOf(c) != BlueOf(c)) {
        faults.push_back("the message's rows at (" + std::to_string(x) + ", " + std::to_string(y) +
                         ") is " + Describe(c) + ", not a grey of white text on black");
        return faults;
      }
      lightest = std::max(lightest, int{RedOf(c)});
    }
  }
  if (lightest < 128) {
    faults.push_back("the message is missing: its rows' lightest grey is " +
                     std::to_string(lightest));
  }
  return faults;
}

std::string Lines(const std::vector<std::string>& faults) {
  std::string all;
  for (const std::string& fault : faults) {
    all += "\n  " + fault;
  }
  return all;
}

TEST(ScreenColours, EachFigureShowsInItsOwnColourOnBlack) {
  Xvfb xvfb(Width, Height);
  XClient x(xvfb.Display());
  x.InternAtom("_MOTIF_WM_HINTS");
  x.MoveTo(300, 200);
  x.Sync();
  ChildProcess program(SUNMIRRORS_PROGRAM, {},
                       {{"DISPLAY", xvfb.Display()},
                        {"WAYLAND_DISPLAY", std::nullopt},
                        {"SDL_VIDEODRIVER", std::nullopt},
                        NoSessionBus()});
  ASSERT_TRUE(x.WaitForWindow(program.Pid(), std::chrono::seconds(10)).has_value())
      << "no window: " << program.Stderr();
  const Image black = Filled(Width, Height, Background);
  ASSERT_EQ(x.WaitForScreen([&](const Image& s) { return s == black; }, std::chrono::seconds(10)),
            black)
      << "never all black before the first move";

  x.MoveTo(static_cast<int>(Sun.x), static_cast<int>(Sun.y));
  x.Sync();
  const Image shown =
      x.WaitForScreen([](const Image& s) { return Faults(s).empty(); }, std::chrono::seconds(10));
  EXPECT_EQ(Lines(Faults(shown)), "") << program.Stderr();
}

}  // namespace
}  // namespace sunmirrors::testing_x
