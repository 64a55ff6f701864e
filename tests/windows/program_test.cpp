// The cross-built program under Wine, on an Xvfb of the test's own with openbox managing it: the
// window, its frames against the canvas's replay, its keys and its ends.
#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "field/palette.h"
#include "tests/desktop/desktop_support.h"
#include "tests/hidpi/scaled_replay.h"
#include "tests/xserver/child_process.h"
#include "tests/xserver/frame_count.h"
#include "tests/xserver/openbox.h"
#include "tests/xserver/replay.h"
#include "tests/xserver/temp_dir.h"
#include "tests/xserver/terminal_child.h"
#include "tests/xserver/wait_until.h"
#include "tests/xserver/wine_prefix.h"
#include "tests/xserver/x_client.h"
#include "tests/xserver/xvfb.h"

namespace sunmirrors::testing_x {
namespace {

constexpr int Width = 1024;
constexpr int Height = 768;
const std::string Program = SUNMIRRORS_WINDOWS_BUILD "/sunmirrors.exe";
const std::string Launcher = SUNMIRRORS_WINDOWS_BUILD "/console_launcher.exe";
// Prints the text of the message box with the caption it is given, in the same prefix.
const std::string BoxText = SUNMIRRORS_WINDOWS_BUILD "/box_text.exe";

bool Has(const std::vector<std::string>& atoms, const std::string& name) {
  return std::find(atoms.begin(), atoms.end(), name) != atoms.end();
}

// Without a window manager Wine waits two seconds at exit for one; openbox answers it.
class WineSession {
 public:
  // On a screen of this size, with Windows' DPI setting (the user's LogPixels: 96 is 100%) set to
  // this before the program starts, where one is given.
  explicit WineSession(int width = Width, int height = Height,
                       std::optional<unsigned long> dpi = std::nullopt)
      : width_(width),
        height_(height),
        xvfb_(width, height),
        x_(xvfb_.Display()),
        openbox_(xvfb_.Display()) {
    if (dpi) {
      prefix_.SetRegistryDword(R"(HKCU\Control Panel\Desktop)", "LogPixels", *dpi);
    }
    x_.MoveTo(ParkX, ParkY);
    x_.Sync();
    program_ = prefix_.Start({Program}, xvfb_.Display());
  }

  // Waits for the window (found by the _NET_WM_PID Wine gives it: the wine command's own, which
  // execs the program) over the whole screen and black; says what never came, or nothing.
  std::string WaitUntilReady() {
    window_ = x_.WaitForWindow(program_->Pid(), seconds(20));
    if (!window_) {
      return x_.WindowsOf(program_->Pid()).empty() ? "no window: the program made none"
                                                   : "no window mapped: its windows are unmapped";
    }
    const Image black = Filled(width_, height_, Black);
    const Image shown = x_.WaitForScreen([&](const Image& s) { return s == black; }, seconds(10));
    if (shown != black) {
      return "never black: " + Difference(shown, black);
    }
    // Shown, then made full screen: until the window manager has settled it and focused it, Wine
    // may still be passing the pointer to the window that was there before.
    return WaitForFocus() ? "" : "never focused";
  }

  // Moves the pointer to this place of the screen and returns the screen once it equals
  // `expected`, or after ten seconds. Wine, once it holds the pointer in a full-screen window,
  // also takes the XTEST pointer's raw motion for a mouse's move by that much: an absolute move to
  // (x, y) would first reach it as a move by (x, y), to a place never visited, drawn when the
  // program reads its queue between the two. A move by the difference reaches the same place
  // both ways.
  Image MoveThrough(const Move& move, const Image& expected) {
    const auto [x, y] = x_.PointerAt();
    x_.MoveBy(move.x - x, move.y - y);
    x_.Sync();
    const auto [at_x, at_y] = x_.PointerAt();
    if (at_x != move.x || at_y != move.y) {
      ADD_FAILURE() << "the pointer went to (" << at_x << ", " << at_y << "), not (" << move.x
                    << ", " << move.y << ")";
    }
    return x_.WaitForScreen([&](const Image& s) { return s == expected; }, seconds(10));
  }

  // Sends the last step's move and waits for the picture of all of them.
  std::pair<Image, Image> Through(const std::vector<Step>& steps) {
    Image expected = Replay(width_, height_, steps);
    Image shown = MoveThrough(std::get<Move>(steps.back()), expected);
    return {std::move(shown), std::move(expected)};
  }

  // The window and its frame both cover the whole screen, in the X server's pixels.
  void ExpectCoversTheScreen() {
    for (const unsigned long window : {*window_, x_.TopLevel(*window_)}) {
      const WindowGeometry g = x_.Geometry(window);
      EXPECT_TRUE(g.x == 0 && g.y == 0 && g.width == width_ && g.height == height_)
          << "0x" << std::hex << window << std::dec << " at " << g.width << "x" << g.height << "+"
          << g.x << "+" << g.y;
    }
  }

  // Waits until the window has the keyboard focus, as a key a user presses needs.
  bool WaitForFocus() {
    return WaitUntil([&] { return x_.Focus() == *window_; }, seconds(10));
  }

  std::string Messages() const { return program_->Stderr() + "\nopenbox:\n" + openbox_.Messages(); }

  XClient& x() { return x_; }
  ChildProcess& program() { return *program_; }
  unsigned long window() const { return *window_; }

 private:
  int width_;
  int height_;
  Xvfb xvfb_;
  XClient x_;
  Openbox openbox_;
  WinePrefix prefix_;
  std::unique_ptr<ChildProcess> program_;
  std::optional<unsigned long> window_;
};

void SkipWithoutTheProgram() {
  if (!std::filesystem::exists(Program)) {
    GTEST_SKIP() << "no Windows build: " << Program << " is missing (scripts/windows makes it)";
  }
}

class UnderWine : public testing::Test {
 protected:
  void SetUp() override { SkipWithoutTheProgram(); }
};

TEST_F(UnderWine, FullScreenOverTheMonitorAndOffTheTaskBar) {
  WineSession s;
  ASSERT_EQ(s.WaitUntilReady(), "") << s.Messages();
  s.ExpectCoversTheScreen();
  const std::vector<std::string> state = s.x().AtomList(s.window(), "_NET_WM_STATE");
  EXPECT_TRUE(Has(state, "_NET_WM_STATE_FULLSCREEN"));
  EXPECT_TRUE(Has(state, "_NET_WM_STATE_SKIP_TASKBAR"));
}

TEST_F(UnderWine, BlackAtRest) {
  WineSession s;
  ASSERT_EQ(s.WaitUntilReady(), "") << s.Messages();
  const WindowGeometry screen{0, 0, Width, Height};
  const std::optional<Image> change =
      ChangeWithin(s.x(), screen, Filled(Width, Height, Black), Hold);
  EXPECT_FALSE(change.has_value())
      << "drawn under the resting pointer: " << Difference(*change, Filled(Width, Height, Black));
  EXPECT_TRUE(s.program().Running()) << s.Messages();
}

// Moves sent one by one, each waited for: every frame, the first too, is the canvas's own.
struct MoveRun {
  const char* name;
  std::vector<Move> moves;
};

class MovesUnderWine : public testing::TestWithParam<MoveRun> {
 protected:
  void SetUp() override { SkipWithoutTheProgram(); }
};

// What a wrong picture after these steps is, where it is a frame too many at one of the places
// the pointer has been.
std::string ExtraFrame(const Image& shown, const std::vector<Step>& steps) {
  for (std::size_t at = 0; at < steps.size(); ++at) {
    std::vector<Step> more = steps;
    more.insert(more.begin() + static_cast<std::ptrdiff_t>(at) + 1, steps[at]);
    if (shown == Replay(Width, Height, more)) {
      const Move& again = std::get<Move>(steps[at]);
      return "; move " + std::to_string(at + 1) + "'s place (" + std::to_string(again.x) + ", " +
             std::to_string(again.y) + ") was drawn twice";
    }
  }
  return "";
}

TEST_P(MovesUnderWine, EachFrameIsTheCanvasReplay) {
  WineSession s;
  ASSERT_EQ(s.WaitUntilReady(), "") << s.Messages();
  std::vector<Step> steps;
  for (const Move& move : GetParam().moves) {
    steps.emplace_back(move);
    const auto [shown, expected] = s.Through(steps);
    ASSERT_EQ(shown, expected) << "after the move to (" << move.x << ", " << move.y
                               << "): " << Difference(shown, expected) << ExtraFrame(shown, steps)
                               << s.Messages();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Runs, MovesUnderWine,
    testing::Values(MoveRun{"OneMove", {{700, 100}}},
                    MoveRun{"AcrossTheField", {{700, 100}, {200, 300}, {900, 650}, {512, 60}}},
                    MoveRun{"Corners", {{0, 0}, {Width - 1, Height - 1}, {Width - 1, 0}}}),
    [](const testing::TestParamInfo<MoveRun>& info) { return std::string(info.param.name); });

// Windows' DPI settings, as a user sets them (the registry's LogPixels, which Wine honours), on a
// 1280x720 monitor. The rule is the one on a scaled Wayland output: the canvas has the monitor's
// own pixels, the field is laid out in logical ones (the device pixels over the DPI's scale).
struct DpiCase {
  const char* name;
  unsigned long log_pixels;
};

// Windows' scale for a DPI: 96 is 100%.
constexpr double ScaleOf(unsigned long log_pixels) {
  return static_cast<double>(log_pixels) / 96;
}

void PrintTo(const DpiCase& c, std::ostream* out) {
  *out << c.name;
}

constexpr int MonitorWidth = 1280;
constexpr int MonitorHeight = 720;
// The printed line's height in logical pixels: the strip at the top that holds the message.
constexpr int LineHeight = 13;
constexpr int PivotSpacing = 125;  // logical pixels between neighbouring pivots
constexpr int PivotsAboveBottom = 150;

// The box around each run of columns where this colour shows in rows from `top` down, runs
// parted by more than `gap` columns without it; left to right.
struct Box {
  int left;
  int top;
  int right;
  int bottom;
  double CentreX() const { return (left + right) / 2.0; }
  double CentreY() const { return (top + bottom) / 2.0; }
};

std::vector<Box> ColumnRuns(const Image& image, Colour colour, int top, int gap) {
  std::vector<Box> runs;
  int last = -gap - 2;
  for (int x = 0; x < image.width; ++x) {
    std::optional<Box> column;
    for (int y = top; y < image.height; ++y) {
      if (image.At(x, y) == colour) {
        column = column ? Box{x, column->top, x, y} : Box{x, y, x, y};
      }
    }
    if (!column) {
      continue;
    }
    if (x - last > gap + 1) {
      runs.push_back(*column);
    } else {
      Box& run = runs.back();
      run = {run.left, std::min(run.top, column->top), x, std::max(run.bottom, column->bottom)};
    }
    last = x;
  }
  return runs;
}

// Where anything but black shows on the picture's top rows, and one row more: from the top to
// the last row that has any.
WindowGeometry LitArea(const Image& image, int rows) {
  int left = image.width;
  int right = -1;
  int bottom = -1;
  for (int y = 0; y < rows + 1 && y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      if (image.At(x, y) != Black) {
        left = std::min(left, x);
        right = std::max(right, x);
        bottom = y;
      }
    }
  }
  return {left, 0, right - left + 1, bottom + 1};
}

class DpiUnderWine : public testing::TestWithParam<DpiCase> {
 protected:
  void SetUp() override { SkipWithoutTheProgram(); }
};

TEST_P(DpiUnderWine, CoversTheMonitorAndDrawsTheScaledCanvasLaidOutInLogicalPixels) {
  const DpiCase& c = GetParam();
  const double scale = ScaleOf(c.log_pixels);
  const int logical_width = static_cast<int>(std::lround(MonitorWidth / scale));
  const int logical_height = static_cast<int>(std::lround(MonitorHeight / scale));
  // The replay's canvas is the logical size times the scale: the monitor's, for these sizes.
  ASSERT_EQ(DevicePixels(logical_width, scale), MonitorWidth);
  ASSERT_EQ(DevicePixels(logical_height, scale), MonitorHeight);
  WineSession s(MonitorWidth, MonitorHeight, c.log_pixels);
  ASSERT_EQ(s.WaitUntilReady(), "") << s.Messages();
  s.ExpectCoversTheScreen();
  // Places in device pixels, the first move included, the last the monitor's far corner; the
  // field takes the logical pixel each falls in.
  std::vector<Move> logical;
  Image shown;
  for (const Move& place : {Move{1000, 150}, Move{200, 420},
                            Move{MonitorWidth - 1, MonitorHeight - 1}, Move{600, 60}}) {
    logical.push_back({static_cast<int>(std::floor(place.x / scale)),
                       static_cast<int>(std::floor(place.y / scale))});
    const Image expected = ScaledReplay(logical_width, logical_height, scale, logical);
    shown = s.MoveThrough(place, expected);
    ASSERT_EQ(shown, expected) << "after the move to (" << place.x << ", " << place.y
                               << "): " << Difference(shown, expected) << s.Messages();
  }
  // Read off the screen itself. Below the message every lit pixel is a figure's pure colour:
  // nothing stretched or blended.
  const int strip = DevicePixels(LineHeight, scale);
  for (int y = strip; y < shown.height; ++y) {
    for (int x = 0; x < shown.width; ++x) {
      const Colour p = shown.At(x, y);
      ASSERT_TRUE(p == Black || p == Green || p == Rose || p == Yellow || p == Red)
          << "(" << x << ", " << y << ") is 0x" << std::hex << p;
    }
  }
  // The pivots (each mirror's middle) 125 logical pixels apart on a line 150 above the bottom,
  // the middle one and the target ring at the centre (the field's whole logical pixel), each
  // within two pixels: a box's edge may lose a pixel where a ray crosses it.
  constexpr double tolerance = 2;
  const std::vector<Box> mirrors = ColumnRuns(shown, Rose, strip, 10);
  ASSERT_EQ(mirrors.size(), 3U);
  const int logical_centre_x = logical_width / 2;
  const int logical_centre_y = logical_height / 2;
  const double centre_x = logical_centre_x * scale;
  const double pivot_y = (logical_height - PivotsAboveBottom) * scale;
  for (int i = 0; i < 3; ++i) {
    const Box& mirror = mirrors[static_cast<std::size_t>(i)];
    EXPECT_NEAR(mirror.CentreX(), centre_x + (i - 1) * PivotSpacing * scale, tolerance)
        << "mirror " << i;
    EXPECT_NEAR(mirror.CentreY(), pivot_y, tolerance) << "mirror " << i;
  }
  const std::vector<Box> ring = ColumnRuns(shown, Red, strip, 10);
  ASSERT_EQ(ring.size(), 1U);
  EXPECT_NEAR(ring[0].CentreX(), centre_x, tolerance);
  EXPECT_NEAR(ring[0].CentreY(), logical_centre_y * scale, tolerance);
  // The message in the font for the scaled line: from the top row to the last of its strip, as
  // the unscaled one fills its 13 rows, and as wide as that one times the scale, within what
  // hinting at another size moves (16 pixels high, it is 9% narrower).
  const Image unscaled = Replay(logical_width, logical_height, {logical.back()});
  const WindowGeometry text = LitArea(shown, strip);
  const WindowGeometry unscaled_text = LitArea(unscaled, LineHeight);
  EXPECT_EQ(unscaled_text.height, LineHeight);
  EXPECT_EQ(text.height, strip);
  EXPECT_NEAR(text.width, unscaled_text.width * scale, unscaled_text.width * scale * 0.12);
  ASSERT_TRUE(s.WaitForFocus()) << "never focused" << s.Messages();
  s.x().TapKey(XK_Escape);
  s.x().Sync();
  ExpectEnds(s.program(), 0, seconds(10), "Esc");
}

INSTANTIATE_TEST_SUITE_P(Settings, DpiUnderWine,
                         testing::Values(DpiCase{"At125Percent", 120}, DpiCase{"At150Percent", 144},
                                         DpiCase{"At200Percent", 192}),
                         [](const auto& info) { return std::string(info.param.name); });

// How long a program that has rested uses no processor time at all.
constexpr milliseconds Rest = milliseconds(500);

// At rest the program sleeps, before the first move and after a frame alike. A frame cycle woken
// by every message Windows sends, SDL's own wake-up among them, never slept: 40% of a core at
// rest, and moves reached it milliseconds late.
TEST_F(UnderWine, UsesNoProcessorAtRest) {
  WineSession s;
  ASSERT_EQ(s.WaitUntilReady(), "") << s.Messages();
  const pid_t pid = s.program().Pid();
  const auto rests = [&] {
    long ticks = CpuTicksOf(pid);
    auto since = std::chrono::steady_clock::now();
    return WaitUntil(
        [&] {
          const long used = CpuTicksOf(pid);
          if (used != ticks) {
            ticks = used;
            since = std::chrono::steady_clock::now();
          }
          return std::chrono::steady_clock::now() - since >= Rest;
        },
        seconds(10));
  };
  EXPECT_TRUE(rests()) << "busy before the first move" << s.Messages();
  const auto [shown, expected] = s.Through({Move{400, 300}});
  ASSERT_EQ(shown, expected) << Difference(shown, expected) << s.Messages();
  EXPECT_TRUE(rests()) << "busy after a frame" << s.Messages();
}

TEST_F(UnderWine, APressWithoutAMoveDraws) {
  WineSession s;
  ASSERT_EQ(s.WaitUntilReady(), "") << s.Messages();
  s.x().Click(1);
  s.x().Sync();
  const Image expected = Replay(Width, Height, {Move{ParkX, ParkY}});
  const Image shown =
      s.x().WaitForScreen([&](const Image& i) { return i == expected; }, seconds(10));
  EXPECT_EQ(shown, expected) << Difference(shown, expected) << s.Messages();
}

TEST_F(UnderWine, TheWheelAndKeysOtherThanEscDrawNothing) {
  WineSession s;
  ASSERT_EQ(s.WaitUntilReady(), "") << s.Messages();
  ASSERT_TRUE(s.WaitForFocus()) << "never focused" << s.Messages();
  // At rest, where a frame drawn at the resting pointer would show.
  s.x().Click(4);
  s.x().Click(5);
  for (const unsigned long key : {XK_a, XK_Return, XK_space, XK_Tab, XK_F1, XK_q}) {
    s.x().TapKey(key);
  }
  s.x().Sync();
  const Image black = Filled(Width, Height, Black);
  const std::optional<Image> change = ChangeWithin(s.x(), {0, 0, Width, Height}, black, Hold);
  EXPECT_FALSE(change.has_value()) << Difference(*change, black);
  ASSERT_TRUE(s.program().Running()) << s.Messages();
  // They reached it: it still draws, and still ends on Esc.
  const auto [shown, expected] = s.Through({Move{700, 100}});
  EXPECT_EQ(shown, expected) << Difference(shown, expected);
  s.x().TapKey(XK_Escape);
  s.x().Sync();
  ExpectEnds(s.program(), 0, seconds(10), "Esc after the other keys");
}

TEST_F(UnderWine, EscEndsWithStatusZero) {
  WineSession s;
  ASSERT_EQ(s.WaitUntilReady(), "") << s.Messages();
  ASSERT_TRUE(s.WaitForFocus()) << "never focused" << s.Messages();
  s.x().TapKey(XK_Escape);
  s.x().Sync();
  ExpectEnds(s.program(), 0, seconds(10), "Esc");
}

// The Windows form of a Unix path, on the drive Wine maps to the root.
std::string WindowsPath(const std::string& unix_path) {
  std::string path = "Z:" + unix_path;
  std::replace(path.begin(), path.end(), '/', '\\');
  return path;
}

// Ctrl+C in the console the program was started from (a console program that waits for it, on a
// terminal where Wine makes the key the console's control event) while it draws a flood: the
// event comes on a thread of the system's, and the program still ends through its loop, with
// status 0 and its frames counted.
TEST_F(UnderWine, CtrlCInItsConsoleMidFloodEndsWithStatusZeroThroughTheLoop) {
  constexpr int Count = 4000;
  Xvfb xvfb(Width, Height);
  XClient x(xvfb.Display());
  Openbox openbox(xvfb.Display());
  const WinePrefix prefix;
  x.MoveTo(ParkX, ParkY);
  x.Sync();
  const TempDir out("sunmirrors-console");
  const std::string counted = out.Path() + "/frames.txt";
  const std::unique_ptr<TerminalChild> console =
      prefix.StartInConsole({Launcher, WindowsPath(Program), WindowsPath(counted)}, xvfb.Display(),
                            {{"SUNMIRRORS_FRAME_COUNT", "1"}});
  // Started by the launcher, the program is not the wine command's own process: its window is
  // the one of its caption, framed by openbox.
  const auto shown = [&] {
    const std::vector<unsigned long> all = x.AllWindows();
    return std::any_of(all.begin(), all.end(), [&](unsigned long window) {
      return x.Name(window) == "Form1" && x.Viewable(window);
    });
  };
  ASSERT_TRUE(WaitUntil(shown, seconds(20))) << "no window: " << console->Output();
  const Image black = Filled(Width, Height, Black);
  ASSERT_EQ(x.WaitForScreen([&](const Image& i) { return i == black; }, seconds(10)), black);
  // Settled by the window manager, as WineSession waits for.
  ASSERT_TRUE(WaitUntil([&] { return x.Name(x.Focus()) == "Form1"; }, seconds(10)))
      << "never focused" << console->Output();
  for (int i = 0; i < Count; ++i) {
    x.MoveTo(40 + (i * 37) % 940, 30 + (i * 53) % 700);
  }
  x.Sync();
  // Mid-flood: its first frames are on the screen.
  ASSERT_NE(x.WaitForScreen([&](const Image& i) { return i != black; }, seconds(10)), black)
      << "the flood drew nothing" << console->Output();
  console->Type("\x03");
  const std::optional<int> status = console->WaitForExit(seconds(10));
  ASSERT_TRUE(status.has_value()) << "still running after Ctrl+C: " << console->Output();
  EXPECT_EQ(ExitCode(*status), 0) << console->Output();
  std::ifstream file(counted);
  const std::string printed{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  const std::optional<long> frames = PrintedFrames(printed);
  ASSERT_TRUE(frames.has_value()) << "no frame count: it ended past its loop; it printed \""
                                  << printed << "\"" << console->Output();
  EXPECT_GT(*frames, 0);
  EXPECT_LE(*frames, Count);
}

// The window manager's close (WM_DELETE_WINDOW, which Wine hands the program as WM_CLOSE).
TEST_F(UnderWine, ClosingTheWindowEndsWithStatusZero) {
  WineSession s;
  ASSERT_EQ(s.WaitUntilReady(), "") << s.Messages();
  s.x().RequestClose(s.window());
  s.x().Sync();
  ExpectEnds(s.program(), 0, seconds(10), "a close request");
}

// SDL prefers the driver the environment names to the program's choice; a dummy one shows nothing.
TEST_F(UnderWine, AVideoDriverNamedInTheEnvironmentSendsItNowhereElse) {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  WineSession s;
  unsetenv("SDL_VIDEODRIVER");
  ASSERT_EQ(s.WaitUntilReady(), "") << s.Messages();
  const auto [shown, expected] = s.Through({Move{700, 100}});
  EXPECT_EQ(shown, expected) << Difference(shown, expected) << s.Messages();
}

TEST_F(UnderWine, AStrayArgumentGetsAUsageLine) {
  const WinePrefix prefix;
  const std::unique_ptr<ChildProcess> program = prefix.Start({Program, "--fullscreen"});
  ExpectEnds(*program, 2, seconds(30), "a stray argument");
  EXPECT_EQ(Lines(program->Stderr()), 1) << program->Stderr();
  EXPECT_EQ(program->Stderr().rfind("usage: sunmirrors", 0), 0U) << program->Stderr();
}

// The line without its line end, which Windows' stderr ends with CR LF.
std::string WithoutLineEnd(std::string line) {
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) {
    line.pop_back();
  }
  return line;
}

// A failure to start, as a user meets it: a monitor whose canvas takes more memory than the
// program may have. It says why in one line on stderr and in a message box captioned with its
// name; Enter dismisses the box, and it ends with status 1.
TEST_F(UnderWine, AFailureToStartIsShownInAMessageBoxAndEndsWithStatusOne) {
  // A 151 MiB canvas; Wine and the program want about 35 MiB of data memory without it.
  constexpr int BigWidth = 8192;
  constexpr int BigHeight = 4608;
  constexpr long long Memory = 100LL << 20;
  Xvfb xvfb(BigWidth, BigHeight);
  XClient x(xvfb.Display());
  Openbox openbox(xvfb.Display());
  const WinePrefix prefix;
  const std::unique_ptr<ChildProcess> program =
      prefix.StartWithMemory({Program}, xvfb.Display(), Memory);
  // The box is the program's one window that ever shows.
  const std::optional<unsigned long> box = x.WaitForWindow(program->Pid(), seconds(30));
  ASSERT_TRUE(box.has_value()) << "no window: " << program->Stderr();
  EXPECT_EQ(x.Name(*box), "sunmirrors");
  const std::string line = program->Stderr();
  EXPECT_EQ(Lines(line), 1) << line;
  EXPECT_EQ(line.rfind("sunmirrors: not enough memory", 0), 0U) << line;
  // The box's text as the window system holds it, read by a Windows program of the tests' own.
  const std::unique_ptr<ChildProcess> reader =
      prefix.Start({BoxText, "sunmirrors"}, xvfb.Display(), true);
  const std::optional<int> read = reader->WaitForExit(seconds(30));
  ASSERT_TRUE(read.has_value() && ExitCode(*read) == 0) << "no box to read: " << reader->Stderr();
  EXPECT_EQ(WithoutLineEnd(reader->Stdout()), WithoutLineEnd(line));
  ASSERT_TRUE(program->Running()) << "ended with its box up";
  // Its OK button has the focus, as a user finds it.
  ASSERT_TRUE(WaitUntil([&] { return x.Focus() == *box; }, seconds(10))) << "the box never focused";
  x.TapKey(XK_Return);
  x.Sync();
  ExpectEnds(*program, 1, seconds(10), "Enter on the box");
  EXPECT_EQ(program->Stderr(), line) << "more on stderr once the box went";
}

}  // namespace
}  // namespace sunmirrors::testing_x
