// The program on a Wayland output of a fractional scale: kwin and sway nested in Xvfb, their
// output windows the logical size times the scale. XTest moves on the outer server drive the
// compositor's pointer, the output is read back there, and libwayland's log of the program
// (WAYLAND_DEBUG=client) tells what it committed.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "field/layout.h"
#include "field/palette.h"
#include "tests/desktop/desktop_support.h"
#include "tests/hidpi/nearness.h"
#include "tests/hidpi/scaled_replay.h"
#include "tests/xserver/child_process.h"
#include "tests/xserver/kwin.h"
#include "tests/xserver/nested_compositor.h"
#include "tests/xserver/replay.h"
#include "tests/xserver/sway.h"
#include "tests/xserver/wait_until.h"
#include "tests/xserver/x_client.h"
#include "tests/xserver/xvfb.h"

namespace sunmirrors::testing_x {
namespace {

// The message strip's rows, in logical pixels: its text is drawn smoothed, in shades of grey.
constexpr int StripRows = 13;
// The field's layout: the target at the centre, the pivots this far either side of the middle
// one, BottomMargin above the bottom edge.
constexpr int PivotSpacing = 125;

enum class Compositor { KWin, Sway };

// An output: its compositor, logical size and scale.
struct Output {
  Compositor compositor;
  int width;
  int height;
  double scale;

  int DeviceWidth() const { return OutputPixels(width, scale); }
  int DeviceHeight() const { return OutputPixels(height, scale); }
  // The first device row below the message strip.
  int BelowStrip() const { return static_cast<int>(std::ceil(StripRows * scale)); }
};

// What libwayland's log of the program says of its window's surface, as of the log's end.
struct WindowLog {
  std::optional<SDL_Point> buffer;       // the size of the buffer attached last
  std::optional<SDL_Point> destination;  // the viewport's destination set last
  std::optional<long> preferred_scale;   // the compositor's last preferred scale, in 120ths
  std::vector<long> buffer_scales;       // every wl_surface.set_buffer_scale on it
};

WindowLog ReadWindowLog(const std::string& log) {
  // Debian 12's libwayland names objects interface@id; Debian 13's and later interface#id, with
  // the queue's name ({Default Queue}) before each message.
  static const std::regex Toplevel(
      R"(-> xdg_wm_base[@#]\d+\.get_xdg_surface\(new id xdg_surface[@#]\d+, wl_surface[@#](\d+)\))");
  static const std::regex Buffer(
      R"(-> wl_shm_pool[@#]\d+\.create_buffer\(new id wl_buffer[@#](\d+), \d+, (\d+), (\d+),)");
  static const std::regex Attach(R"(-> wl_surface[@#](\d+)\.attach\(wl_buffer[@#](\d+),)");
  static const std::regex Viewport(
      R"(-> wp_viewporter[@#]\d+\.get_viewport\(new id wp_viewport[@#](\d+), wl_surface[@#](\d+)\))");
  static const std::regex Destination(
      R"(-> wp_viewport[@#](\d+)\.set_destination\((\d+), (\d+)\))");
  static const std::regex Fractional(
      R"(-> wp_fractional_scale_manager_v1[@#]\d+\.get_fractional_scale\(new id wp_fractional_scale_v1[@#](\d+), wl_surface[@#](\d+)\))");
  static const std::regex Preferred(
      R"(^\[[^\]]*\] (?:\{[^}]*\} )?wp_fractional_scale_v1[@#](\d+)\.preferred_scale\((\d+)\))");
  static const std::regex BufferScale(R"(-> wl_surface[@#](\d+)\.set_buffer_scale\((-?\d+)\))");
  WindowLog out;
  std::optional<long> window;
  std::map<long, SDL_Point> buffer_size;  // by id, as last made: ids come back after a destroy
  // SDL gives the window's surface its viewport and fractional scale, and sets the destination,
  // before it makes the surface a toplevel: each is kept for the surface it names.
  std::map<long, long> viewport_of;    // surface -> viewport
  std::map<long, long> fractional_of;  // surface -> fractional scale
  std::map<long, SDL_Point> destination;
  std::map<long, long> preferred;
  std::istringstream lines(log);
  std::string line;
  std::smatch m;
  while (std::getline(lines, line)) {
    if (std::regex_search(line, m, Toplevel)) {
      window = std::stol(m[1]);
    } else if (std::regex_search(line, m, Buffer)) {
      buffer_size[std::stol(m[1])] = {std::stoi(m[2]), std::stoi(m[3])};
    } else if (std::regex_search(line, m, Viewport)) {
      viewport_of[std::stol(m[2])] = std::stol(m[1]);
    } else if (std::regex_search(line, m, Fractional)) {
      fractional_of[std::stol(m[2])] = std::stol(m[1]);
    } else if (std::regex_search(line, m, Destination)) {
      destination[std::stol(m[1])] = {std::stoi(m[2]), std::stoi(m[3])};
    } else if (std::regex_search(line, m, Preferred)) {
      preferred[std::stol(m[1])] = std::stol(m[2]);
    } else if (window && std::regex_search(line, m, Attach) && std::stol(m[1]) == *window &&
               buffer_size.contains(std::stol(m[2]))) {
      out.buffer = buffer_size.at(std::stol(m[2]));
    } else if (window && std::regex_search(line, m, BufferScale) && std::stol(m[1]) == *window) {
      out.buffer_scales.push_back(std::stol(m[2]));
    }
  }
  if (window && viewport_of.contains(*window) && destination.contains(viewport_of.at(*window))) {
    out.destination = destination.at(viewport_of.at(*window));
  }
  if (window && fractional_of.contains(*window) && preferred.contains(fractional_of.at(*window))) {
    out.preferred_scale = preferred.at(fractional_of.at(*window));
  }
  return out;
}

std::string Describe(const std::optional<SDL_Point>& size) {
  return size ? std::to_string(size->x) + "x" + std::to_string(size->y) : "none";
}

// The compositor on an outer screen larger than its output, the program on it with the pointer
// resting over the output, and libwayland's log of the program kept.
class FractionalSession {
 public:
  explicit FractionalSession(const Output& output)
      : outer_(output.DeviceWidth() + 320, output.DeviceHeight() + 280), x_(outer_.Display()) {
    const Nested how{outer_.Display(), output.width, output.height, false, output.scale};
    if (output.compositor == Compositor::KWin) {
      compositor_ = std::make_unique<KWin>(how);
    } else {
      auto sway = std::make_unique<Sway>(how);
      sway_ = sway.get();
      compositor_ = std::move(sway);
    }
    output_ = compositor_->Output();
    EnterOutput(x_, output_, OutputPixels(ParkX, output.scale), OutputPixels(ParkY, output.scale));
    std::vector<EnvChange> env = compositor_->WaylandClientEnvironment();
    env.emplace_back("WAYLAND_DEBUG", "client");
    program_ = std::make_unique<ChildProcess>(SUNMIRRORS_PROGRAM, std::vector<std::string>{}, env);
  }

  // Waits until the compositor has the window full screen over the whole output, of this logical
  // size, and the output is black; says what never came, or nothing.
  std::string WaitUntilCovered(int width, int height) {
    std::optional<ManagedWindow> seen;
    const bool covered = WaitUntil([&] {
      seen = compositor_->WindowOf(program_->Pid());
      return seen && seen->full_screen && seen->geometry.x == 0 && seen->geometry.y == 0 &&
             seen->geometry.width == width && seen->geometry.height == height;
    });
    if (!covered) {
      return seen ? "the compositor has the window at " + Describe(seen->geometry) +
                        (seen->full_screen ? "" : ", not full screen")
                  : "the compositor reports no window of the program";
    }
    const Image black = Filled(output_.width, output_.height, Black);
    const Image shown = WaitForOutput(black);
    return shown == black ? "" : "never black: " + Difference(shown, black);
  }

  // Moves the outer pointer to these pixels of the output window; returns what the output shows
  // once it equals `expected`, or after ten seconds.
  Image MoveThrough(const std::vector<Move>& device_places, const Image& expected) {
    for (const Move& place : device_places) {
      x_.MoveTo(output_.x + place.x, output_.y + place.y);
    }
    x_.Sync();
    return WaitForOutput(expected);
  }

  Image WaitForOutput(const Image& expected) {
    return x_.WaitForScreenArea(
        output_, [&](const Image& s) { return s == expected || !program_->Running(); },
        seconds(10));
  }

  Sway& sway() { return *sway_; }
  WindowLog Log() const { return ReadWindowLog(program_->Stderr()); }
  std::string Stderr() const {
    // The log's last lines: what the program said last, and how it ended.
    const std::string all = program_->Stderr();
    constexpr std::size_t Tail = 4000;
    return (all.size() > Tail ? all.substr(all.size() - Tail) : all) + "\ncompositor:\n" +
           compositor_->Log();
  }

 private:
  Xvfb outer_;
  XClient x_;
  std::unique_ptr<NestedCompositor> compositor_;
  Sway* sway_ = nullptr;
  WindowGeometry output_;
  std::unique_ptr<ChildProcess> program_;
};

// Starts the session and waits until the window covers the output; skips where the compositor
// cannot start (not installed), which is a fault under CI.
void StartCovered(const Output& output, std::unique_ptr<FractionalSession>& s) {
  try {
    s = std::make_unique<FractionalSession>(output);
  } catch (const CompositorUnavailable& e) {
    if (InContinuousIntegration()) {
      FAIL() << e.what() << " (CI=true: every desktop must start there)";
    }
    GTEST_SKIP() << e.what();
  }
  const std::string not_covered = s->WaitUntilCovered(output.width, output.height);
  ASSERT_EQ(not_covered, "") << s->Stderr();
}

// Places on the output window, in device pixels, as the program takes them. sway and kwin 6
// hand the client the device place over the scale, of which the program takes the whole logical
// pixel below; kwin 5's X11 backend hands it the nearest whole logical pixel already (seen in the
// log: device pixel 385 at scale 1.5 comes as 257).
std::vector<Move> LogicalPlaces(const std::vector<Move>& device_places, const Output& output) {
  const bool nearest = output.compositor == Compositor::KWin && KWin::MajorVersion() < 6;
  const auto logical = [&](int device) {
    const double place = device / output.scale;
    return static_cast<int>(nearest ? std::round(place) : std::floor(place));
  };
  std::vector<Move> places;
  places.reserve(device_places.size());
  for (const Move& place : device_places) {
    places.push_back({logical(place.x), logical(place.y)});
  }
  return places;
}

// Places across the whole output at these fractions of it, odd device pixels among them.
std::vector<Move> DevicePlaces(const Output& output) {
  const auto at = [&](double fx, double fy) {
    return Move{static_cast<int>(fx * output.DeviceWidth()) | 1,
                static_cast<int>(fy * output.DeviceHeight()) | 1};
  };
  return {at(0.68, 0.13), at(0.2, 0.4), at(0.88, 0.85), at(0.5, 0.06)};
}

// Where a figure is: its colour, the columns it lies in, and its centre, in logical pixels.
struct Figure {
  const char* name;
  Colour colour;
  int left;
  int right;
  int centre_x;
  int centre_y;
};

// The ring round the screen's centre, and each mirror round its pivot: the pivots stand where
// the field was laid out, on a screen of laid_width x laid_height. After a new size the first
// frame still draws the ring round the old centre, which the columns near the new one leave out.
std::vector<Figure> Figures(int width, int height, int laid_width, int laid_height) {
  constexpr int RingReach = 15;    // its radius of 10 and the pen
  constexpr int MirrorReach = 55;  // half its length of 100 and the pen
  std::vector<Figure> figures{
      {"ring", Red, width / 2 - RingReach, width / 2 + RingReach + 1, width / 2, height / 2}};
  const int pivot_y = laid_height - BottomMargin;
  for (const int offset : {-PivotSpacing, 0, PivotSpacing}) {
    const int pivot_x = laid_width / 2 + offset;
    // A mirror that a smaller screen cuts has its centre elsewhere.
    if (pivot_x - MirrorReach < 0 || pivot_x + MirrorReach >= width ||
        pivot_y + MirrorReach >= height) {
      continue;
    }
    figures.push_back({offset < 0   ? "left mirror"
                       : offset > 0 ? "right mirror"
                                    : "middle mirror",
                       Rose, pivot_x - PivotSpacing / 2, pivot_x + PivotSpacing / 2, pivot_x,
                       pivot_y});
  }
  return figures;
}

// The checks of a picture on the output against the scale-1 picture of the same run.
void ExpectTheFieldEnlarged(const Image& shown, const Output& output, const Image& logical,
                            int laid_width, int laid_height) {
  const double s = output.scale;
  // Every figure near the scale-1 picture enlarged, each way.
  const Image reference = Enlarged(logical, s, output.DeviceWidth(), output.DeviceHeight());
  const Nearness near = CompareNear(shown, reference, NearReach(s), output.BelowStrip());
  EXPECT_EQ(near.unmatched, 0) << near.first;
  // Nothing blurred: below the strip only the field's own colours.
  const std::optional<std::string> blend = FirstBlend(shown, output.BelowStrip());
  EXPECT_FALSE(blend.has_value()) << *blend;
  // Each figure where the layout puts it times the scale, as large as the scale-1 one times it.
  constexpr double Slack = 1.5;
  for (const Figure& f : Figures(output.width, output.height, laid_width, laid_height)) {
    const auto at = [&](int logical_x) { return static_cast<int>(std::lround(logical_x * s)); };
    const std::optional<Extent> unscaled = ColourExtent(logical, f.colour, f.left, f.right);
    const std::optional<Extent> seen = ColourExtent(shown, f.colour, at(f.left), at(f.right));
    ASSERT_TRUE(unscaled.has_value()) << "the scale-1 picture has no " << f.name;
    ASSERT_TRUE(seen.has_value()) << "no " << f.name << " on the output";
    EXPECT_NEAR(seen->CentreX(), (f.centre_x + 0.5) * s, 2 * Slack) << f.name;
    EXPECT_NEAR(seen->CentreY(), (f.centre_y + 0.5) * s, 2 * Slack) << f.name;
    EXPECT_NEAR(seen->left, unscaled->left * s, Slack) << f.name;
    EXPECT_NEAR(seen->right + 1, (unscaled->right + 1) * s, Slack) << f.name;
    EXPECT_NEAR(seen->top, unscaled->top * s, Slack) << f.name;
    EXPECT_NEAR(seen->bottom + 1, (unscaled->bottom + 1) * s, Slack) << f.name;
  }
}

// What the program committed last: a buffer of the output's own pixels, shown through the
// viewport at the logical size, the surface's buffer scale left at 1.
void ExpectTheOutputsPixels(const WindowLog& log, const Output& output) {
  EXPECT_EQ(Describe(log.buffer),
            std::to_string(output.DeviceWidth()) + "x" + std::to_string(output.DeviceHeight()))
      << "the last buffer attached to the window";
  EXPECT_EQ(Describe(log.destination),
            std::to_string(output.width) + "x" + std::to_string(output.height))
      << "the viewport's destination";
  for (const long scale : log.buffer_scales) {
    EXPECT_EQ(scale, 1) << "the window's buffer scale beside a viewport";
  }
}

struct FractionalCase {
  const char* name;
  Output output;
  bool fractional_protocol;  // the compositor says the scale through wp_fractional_scale_v1
};

void PrintTo(const FractionalCase& c, std::ostream* out) {
  *out << c.name;
}

class FractionalOutput : public testing::TestWithParam<FractionalCase> {};

TEST_P(FractionalOutput, CoveredByTheOutputsOwnPixelsAndDrawnSharpAtTheScale) {
  const Output& output = GetParam().output;
  std::unique_ptr<FractionalSession> s;
  ASSERT_NO_FATAL_FAILURE(StartCovered(output, s));
  if (IsSkipped()) {
    return;
  }

  const std::vector<Move> device = DevicePlaces(output);
  const std::vector<Move> logical = LogicalPlaces(device, output);
  // The canvas the program draws on: the buffer's size, at its width over the logical one.
  const double canvas_scale = static_cast<double>(output.DeviceWidth()) / output.width;
  const Image canvas = ScaledReplay(output.width, output.height, canvas_scale, logical);
  const Image shown = s->MoveThrough(device, canvas);
  EXPECT_EQ(shown, canvas) << "not the canvas pixel for pixel: " << Difference(shown, canvas)
                           << "\n"
                           << s->Stderr();
  ExpectTheFieldEnlarged(shown, output, ScaledReplay(output.width, output.height, 1, logical),
                         output.width, output.height);

  const WindowLog log = s->Log();
  ExpectTheOutputsPixels(log, output);
  if (GetParam().fractional_protocol) {
    EXPECT_EQ(log.preferred_scale, std::optional<long>(std::lround(output.scale * 120)));
  }
}

// kwin takes its output's logical size and a scale, and tells the scale through the
// fractional-scale protocol; sway 1.7 takes the mode in device pixels and a scale, and tells it
// only through the output's logical size (xdg-output), from which SDL reckons it. 1366 x 768 at
// 1.25 is 1707.5 x 960 device pixels: kwin's output and the program's buffer round the half up.
INSTANTIATE_TEST_SUITE_P(
    Scales, FractionalOutput,
    testing::Values(
        FractionalCase{"KWinAtOneAndAQuarter", {Compositor::KWin, 1366, 768, 1.25}, true},
        FractionalCase{"KWinAtOneAndAHalf", {Compositor::KWin, 1280, 720, 1.5}, true},
        FractionalCase{"SwayAtOneAndAQuarter", {Compositor::Sway, 1536, 864, 1.25}, false},
        FractionalCase{"SwayAtOneAndAHalf", {Compositor::Sway, 1280, 720, 1.5}, false}),
    [](const auto& info) { return std::string(info.param.name); });

// A change of the output's scale while the program runs, on sway's 1920x1080 output: the window
// covers the output's new logical size, its canvas starts black, and the next moves draw at the
// new scale.
struct ScaleChangeCase {
  const char* name;
  double from;
  double to;
};

void PrintTo(const ScaleChangeCase& c, std::ostream* out) {
  *out << c.name;
}

class FractionalScaleChange : public testing::TestWithParam<ScaleChangeCase> {};

TEST_P(FractionalScaleChange, StartsBlackAndDrawsAtTheNewScale) {
  constexpr int ModeWidth = 1920;
  constexpr int ModeHeight = 1080;
  const auto at = [&](double scale) {
    return Output{Compositor::Sway, static_cast<int>(ModeWidth / scale),
                  static_cast<int>(ModeHeight / scale), scale};
  };
  const Output before = at(GetParam().from);
  const Output after = at(GetParam().to);
  std::unique_ptr<FractionalSession> s;
  ASSERT_NO_FATAL_FAILURE(StartCovered(before, s));
  if (IsSkipped()) {
    return;
  }
  const std::vector<Move> first = LogicalPlaces({{1001, 201}}, before);
  std::vector<ScaledStep> steps(first.begin(), first.end());
  const Image drawn = ScaledReplaySteps(before.width, before.height, before.scale, steps);
  const Image shown_before = s->MoveThrough({{1001, 201}}, drawn);
  ASSERT_EQ(shown_before, drawn) << Difference(shown_before, drawn) << "\n" << s->Stderr();

  s->sway().SetScale(after.scale);
  const std::string not_again = s->WaitUntilCovered(after.width, after.height);
  ASSERT_EQ(not_again, "") << "after the change of scale: " << not_again << "\n" << s->Stderr();

  const std::vector<Move> device = DevicePlaces(after);
  const std::vector<Move> logical = LogicalPlaces(device, after);
  // The scale-1 picture of the same run has the new size and a black canvas at the change too.
  std::vector<ScaledStep> unscaled = steps;
  unscaled.emplace_back(NewScale{after.width, after.height, 1});
  unscaled.emplace_back(Blank{});
  steps.emplace_back(NewScale{after.width, after.height, after.scale});
  for (const Move& m : logical) {
    steps.emplace_back(m);
    unscaled.emplace_back(m);
  }
  const Image canvas = ScaledReplaySteps(before.width, before.height, before.scale, steps);
  const Image shown = s->MoveThrough(device, canvas);
  EXPECT_EQ(shown, canvas) << "not the canvas pixel for pixel: " << Difference(shown, canvas)
                           << "\n"
                           << s->Stderr();
  ExpectTheFieldEnlarged(shown, after, ScaledReplaySteps(before.width, before.height, 1, unscaled),
                         before.width, before.height);
  ExpectTheOutputsPixels(s->Log(), after);
}

INSTANTIATE_TEST_SUITE_P(Changes, FractionalScaleChange,
                         testing::Values(ScaleChangeCase{"OneAndAHalfToOneAndAQuarter", 1.5, 1.25},
                                         ScaleChangeCase{"OneAndAQuarterToOneAndAHalf", 1.25, 1.5},
                                         ScaleChangeCase{"OneToOneAndAHalf", 1, 1.5}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace sunmirrors::testing_x
