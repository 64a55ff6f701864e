// The cross-built program under Wine, on an Xvfb of the test's own with openbox managing it: the
// window, its frames against the canvas's replay, its keys and its ends.
#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "field/palette.h"
#include "tests/desktop/desktop_support.h"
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

bool Has(const std::vector<std::string>& atoms, const std::string& name) {
  return std::find(atoms.begin(), atoms.end(), name) != atoms.end();
}

// Without a window manager Wine waits two seconds at exit for one; openbox answers it.
class WineSession {
 public:
  WineSession() : xvfb_(Width, Height), x_(xvfb_.Display()), openbox_(xvfb_.Display()) {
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
    const Image black = Filled(Width, Height, Black);
    const Image shown = x_.WaitForScreen([&](const Image& s) { return s == black; }, seconds(10));
    if (shown != black) {
      return "never black: " + Difference(shown, black);
    }
    // Shown, then made full screen: until the window manager has settled it and focused it, Wine
    // may still be passing the pointer to the window that was there before.
    return WaitForFocus() ? "" : "never focused";
  }

  // Sends the last step's move and waits for the picture of all of them. Wine, once it holds
  // the pointer in a full-screen window, also takes the XTEST pointer's raw motion for a mouse's
  // move by that much: an absolute move to (x, y) would first reach it as a move by (x, y), to a
  // place never visited, drawn when the program reads its queue between the two. A move by the
  // difference reaches the same place both ways.
  std::pair<Image, Image> Through(const std::vector<Step>& steps) {
    const Move& move = std::get<Move>(steps.back());
    const auto [x, y] = x_.PointerAt();
    x_.MoveBy(move.x - x, move.y - y);
    x_.Sync();
    const auto [at_x, at_y] = x_.PointerAt();
    if (at_x != move.x || at_y != move.y) {
      ADD_FAILURE() << "the pointer went to (" << at_x << ", " << at_y << "), not (" << move.x
                    << ", " << move.y << ")";
    }
    Image expected = Replay(Width, Height, steps);
    Image shown = x_.WaitForScreen([&](const Image& s) { return s == expected; }, seconds(10));
    return {std::move(shown), std::move(expected)};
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
  for (const unsigned long window : {s.window(), s.x().TopLevel(s.window())}) {
    const WindowGeometry g = s.x().Geometry(window);
    EXPECT_TRUE(g.x == 0 && g.y == 0 && g.width == Width && g.height == Height)
        << "0x" << std::hex << window << std::dec << " at " << g.width << "x" << g.height << "+"
        << g.x << "+" << g.y;
  }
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

}  // namespace
}  // namespace sunmirrors::testing_x
