// The real program in a real window: Xvfb, XTest events, and the screen read back from the server.
#include <X11/keysym.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/shm.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "field/palette.h"
#include "tests/xserver/child_process.h"
#include "tests/xserver/frame_count.h"
#include "tests/xserver/session_bus.h"
#include "tests/xserver/wait_until.h"
#include "tests/xserver/x_client.h"
#include "tests/xserver/xvfb.h"
#include "window/canvas/canvas_surface.h"
#include "window/form1.h"

namespace sunmirrors::testing_x {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;
using Moves = std::vector<std::pair<int, int>>;

// Sanitizer builds run several times slower; the budgets are for the program as shipped.
constexpr int TimeFactor = SUNMIRRORS_TIME_FACTOR;
constexpr milliseconds Budget(int ms) {
  return milliseconds(ms * TimeFactor);
}

// A sanitizer's allocator keeps what was freed: the resident set is judged as shipped.
constexpr bool Sanitized = SUNMIRRORS_SANITIZED != 0;

// Where the pointer rests while the program starts.
constexpr int ParkX = 300;
constexpr int ParkY = 200;

// What the canvas surface draws for these frames: the picture the window must show.
Image Expected(int width, int height, const Moves& moves) {
  auto owned = std::make_unique<CanvasSurface>(width, height, Font::Find());
  CanvasSurface& canvas = *owned;
  Form1 form(std::move(owned));
  form.Form_Initialize();
  for (const auto& [x, y] : moves) {
    form.Main(static_cast<float>(x), static_cast<float>(y), 0);
  }
  Image image{width, height, {}};
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      image.pixels.push_back(canvas.PixelAt(x, y));
    }
  }
  return image;
}

Image Black(int width, int height) {
  return {width, height,
          std::vector<Colour>(static_cast<std::size_t>(width) * static_cast<std::size_t>(height),
                              sunmirrors::Black)};
}

struct SessionOptions {
  std::vector<EnvChange> env{};  // for the program
  bool keep_stdout = false;
  std::vector<std::string> server_options{};  // for Xvfb
  // A command the program is started through, as "unshare --ipc".
  std::vector<std::string> launcher{};
};

// An X server of its own with the program running on it, its window up and black.
class Session {
 public:
  Session(int width, int height, const SessionOptions& options = {})
      : width_(width),
        height_(height),
        xvfb_(width, height, options.server_options),
        x_(xvfb_.Display()) {
    x_.InternAtom("_MOTIF_WM_HINTS");
    x_.MoveTo(ParkX, ParkY);
    x_.Sync();
    std::vector<EnvChange> all{{"DISPLAY", xvfb_.Display()}, NoSessionBus()};
    all.insert(all.end(), options.env.begin(), options.env.end());
    std::vector<std::string> command = options.launcher;
    command.emplace_back(SUNMIRRORS_PROGRAM);
    const std::string path = command.front();
    command.erase(command.begin());
    program_ = std::make_unique<ChildProcess>(path, command, all, options.keep_stdout);
  }

  // Waits for the window to be mapped and painted black; false if it never is.
  bool WaitUntilReady() {
    window_ = x_.WaitForWindow(program_->Pid(), seconds(10));
    if (!window_) {
      return false;
    }
    const Image black = Black(width_, height_);
    return x_.WaitForScreen([&](const Image& s) { return s == black; }, seconds(10)) == black;
  }

  // Waits until the screen shows this picture; returns what it showed last.
  Image WaitFor(const Image& expected, milliseconds timeout = seconds(10)) {
    return x_.WaitForScreen([&](const Image& s) { return s == expected; }, timeout);
  }

  // Moves the pointer through these places. Returns what the screen showed last, and the canvas
  // surface's picture of the same frames, which it must equal.
  std::pair<Image, Image> MoveThrough(const Moves& moves, milliseconds timeout = seconds(10)) {
    for (const auto& [x, y] : moves) {
      x_.MoveTo(x, y);
    }
    x_.Sync();
    Image expected = Expected(width_, height_, moves);
    Image shown = WaitFor(expected, timeout);
    return {std::move(shown), std::move(expected)};
  }

  // Esc must end the program at once, with status 0.
  void ExpectEscEnds() {
    x_.TapKey(XK_Escape);
    x_.Sync();
    const auto status = program_->WaitForExit(Budget(1000));
    ASSERT_TRUE(status.has_value()) << "still running a second after Esc";
    EXPECT_EQ(ExitCode(*status), 0) << program_->Stderr();
  }

  XClient& x() { return x_; }
  ChildProcess& program() { return *program_; }
  Xvfb& xvfb() { return xvfb_; }
  unsigned long window() const { return *window_; }
  int width() const { return width_; }
  int height() const { return height_; }

 private:
  int width_;
  int height_;
  Xvfb xvfb_;
  XClient x_;
  std::unique_ptr<ChildProcess> program_;
  std::optional<unsigned long> window_;
};

// Names a screen-size case "1024x768".
std::string SizeName(const testing::TestParamInfo<std::pair<int, int>>& info) {
  return std::to_string(info.param.first) + "x" + std::to_string(info.param.second);
}

class WindowOnScreen : public testing::TestWithParam<std::pair<int, int>> {};

TEST_P(WindowOnScreen, CoversTheScreenWithoutDecorationOrTaskBarEntry) {
  const auto [width, height] = GetParam();
  Session s(width, height);
  ASSERT_TRUE(s.WaitUntilReady()) << s.program().Stderr();
  const WindowGeometry g = s.x().Geometry(s.window());
  EXPECT_EQ(g.x, 0);
  EXPECT_EQ(g.y, 0);
  EXPECT_EQ(g.width, width);
  EXPECT_EQ(g.height, height);
  EXPECT_EQ(s.x().Name(s.window()), "Form1");

  const std::vector<std::string> state = s.x().AtomList(s.window(), "_NET_WM_STATE");
  EXPECT_NE(std::find(state.begin(), state.end(), "_NET_WM_STATE_SKIP_TASKBAR"), state.end());
  // Asked for on the window before its map, for a window manager that comes later to read: with
  // none running, nobody else writes it.
  EXPECT_NE(std::find(state.begin(), state.end(), "_NET_WM_STATE_FULLSCREEN"), state.end())
      << "no full screen asked for in _NET_WM_STATE";
  // Motif hints: flags bit 1 says the decorations field counts, and it asks for none.
  const std::vector<long> hints = s.x().Cardinals(s.window(), "_MOTIF_WM_HINTS");
  ASSERT_GE(hints.size(), 3U);
  EXPECT_NE(hints[0] & 2, 0);
  EXPECT_EQ(hints[2], 0);

  // Black, with no message, until the pointer does something.
  std::this_thread::sleep_for(milliseconds(300));
  EXPECT_EQ(s.x().Screen(), Black(width, height));
  EXPECT_TRUE(s.program().Running());
}

INSTANTIATE_TEST_SUITE_P(ScreenSizes, WindowOnScreen,
                         testing::Values(std::pair{1024, 768}, std::pair{1280, 720}), SizeName);

TEST(RealWindow, APointerMoveDrawsTheFrame) {
  Session s(1024, 768);
  ASSERT_TRUE(s.WaitUntilReady()) << s.program().Stderr();
  const auto [shown, expected] = s.MoveThrough({{700, 100}});
  EXPECT_EQ(shown, expected) << Difference(shown, expected);
  // The picture's landmarks, read off the X server itself.
  EXPECT_EQ(shown.At(522, 384), Red) << "target ring";
  EXPECT_EQ(shown.At(463, 609), Rose) << "centre mirror's end";
  EXPECT_EQ(shown.At(686, 609), Rose) << "right mirror's end";
  EXPECT_EQ(shown.At(606, 359), Green) << "centre sun ray";
  int white = 0;
  for (int y = 0; y <= 12; ++y) {
    for (int x = 0; x < 200; ++x) {
      white += static_cast<int>(shown.At(x, y) == White);
    }
  }
  EXPECT_GT(white, 30) << "the message in the strip";
}

TEST(RealWindow, AButtonPressWithoutAMoveDrawsAFrame) {
  Session s(1024, 768);
  ASSERT_TRUE(s.WaitUntilReady()) << s.program().Stderr();
  s.x().Click(1);
  s.x().Sync();
  const Image expected = Expected(1024, 768, {{ParkX, ParkY}});
  const Image shown = s.WaitFor(expected);
  EXPECT_EQ(shown, expected) << Difference(shown, expected);
}

TEST(RealWindow, KeysOtherThanEscChangeNothingAndEscEndsAtOnce) {
  Session s(1024, 768);
  ASSERT_TRUE(s.WaitUntilReady()) << s.program().Stderr();
  const auto [shown, expected] = s.MoveThrough({{700, 100}});
  ASSERT_EQ(shown, expected) << Difference(shown, expected);

  for (const unsigned long key : {XK_a, XK_Return, XK_space, XK_Tab, XK_BackSpace, XK_F1, XK_q}) {
    s.x().TapKey(key);
  }
  s.x().Sync();
  std::this_thread::sleep_for(milliseconds(300));
  EXPECT_EQ(s.x().Screen(), expected);
  ASSERT_TRUE(s.program().Running());
  s.ExpectEscEnds();
}

TEST(RealWindow, AFloodOfMovesDrawsEveryFrame) {
  constexpr int Count = 10000;
  Moves moves;
  for (int i = 0; i < Count; ++i) {
    int x = 512 + static_cast<int>(std::lround(450 * std::sin(i * 0.0123)));
    int y = 330 + static_cast<int>(std::lround(300 * std::sin(i * 0.0171 + 1)));
    // A move to where the pointer already is sends no event.
    if (!moves.empty() && moves.back() == std::pair{x, y}) {
      x += 1;
    }
    moves.emplace_back(x, y);
  }
  const Image expected = Expected(1024, 768, moves);
  Session s(1024, 768);
  ASSERT_TRUE(s.WaitUntilReady()) << s.program().Stderr();
  for (const auto& [x, y] : moves) {
    s.x().MoveTo(x, y);
  }
  s.x().Sync();
  const auto sent = std::chrono::steady_clock::now();
  const Image shown = s.WaitFor(expected);
  const auto shown_after = std::chrono::steady_clock::now() - sent;
  EXPECT_EQ(shown, expected) << Difference(shown, expected);
  // How soon is a benchmark's question (bench/e2e_bench.cpp); this machine may be busy.
  std::cout << "last of " << Count << " moves on screen "
            << std::chrono::duration_cast<milliseconds>(shown_after).count()
            << " ms after it was sent\n";
  EXPECT_TRUE(s.program().Running());
}

TEST(RealWindow, NothingDrawnIsLostWhenCoveredOrResized) {
  Session s(1024, 768);
  ASSERT_TRUE(s.WaitUntilReady()) << s.program().Stderr();
  const auto [first_shown, expected] = s.MoveThrough({{700, 100}, {200, 300}});
  ASSERT_EQ(first_shown, expected) << Difference(first_shown, expected);

  // Away from the pointer: a window appearing or going under the pointer counts as a move.
  s.x().CoverAndUncover(300, 150, 700, 550);
  Image shown = s.WaitFor(expected);
  EXPECT_EQ(shown, expected) << "after being covered: " << Difference(shown, expected);

  s.x().Resize(s.window(), 500, 400);
  s.x().Resize(s.window(), 1024, 768);
  shown = s.WaitFor(expected);
  EXPECT_EQ(shown, expected) << "after shrinking and growing: " << Difference(shown, expected);
}

// The System V segments the process has mapped, by id: its maps name a segment so, in the inode
// column.
std::vector<int> SharedSegments(pid_t pid) {
  std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
  std::vector<int> ids;
  for (std::string line; std::getline(maps, line);) {
    if (line.find("/SYSV") != std::string::npos) {
      std::istringstream fields(line);
      std::string skipped;
      int id = -1;
      fields >> skipped >> skipped >> skipped >> skipped >> id;  // range, perms, offset, device
      ids.push_back(id);
    }
  }
  return ids;
}

// Whether the program has memory shared with the X server mapped.
bool MapsSharedMemory(pid_t pid) {
  return !SharedSegments(pid).empty();
}

// Whether this machine lets the tests start a program in an IPC namespace of its own.
bool CanUnshareIpc() {
  return std::system("/usr/bin/unshare --ipc /bin/true >/dev/null 2>&1") == 0;
}

struct Sharing {
  const char* name;
  SessionOptions options;
  bool shared;  // the canvas is in memory shared with the server
};

// The canvas lives in memory the server shares; where it cannot (a display on another machine, a
// program in another IPC namespace) the window copies each change to the server instead.
class CanvasMemory : public testing::TestWithParam<Sharing> {};

TEST_P(CanvasMemory, EveryFrameIsShownAndKeptAcrossAShrink) {
  if (!GetParam().options.launcher.empty() && !CanUnshareIpc()) {
    GTEST_SKIP() << "no IPC namespace of its own here";
  }
  Session s(1024, 768, GetParam().options);
  ASSERT_TRUE(s.WaitUntilReady()) << s.program().Stderr();
  const auto [shown, expected] = s.MoveThrough({{700, 100}, {200, 300}, {650, 420}});
  ASSERT_EQ(shown, expected) << Difference(shown, expected);
  EXPECT_EQ(MapsSharedMemory(s.program().Pid()), GetParam().shared);
  s.x().Resize(s.window(), 500, 400);
  s.x().Resize(s.window(), 1024, 768);
  const Image kept = s.WaitFor(expected);
  EXPECT_EQ(kept, expected) << "after shrinking and growing: " << Difference(kept, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Sharing, CanvasMemory,
    testing::Values(
        Sharing{"WithTheServer", {}, true},
        Sharing{"NotOnAServerWithoutMitShm", {.server_options = {"-extension", "MIT-SHM"}}, false},
        Sharing{"NotFromAnotherIpcNamespace", {.launcher = {"/usr/bin/unshare", "--ipc"}}, false}),
    [](const testing::TestParamInfo<Sharing>& info) { return std::string(info.param.name); });

// The program's canvas as it stands, read straight from the memory it shares with the server:
// what the next present would show. The largest System V segment the process has mapped.
class SharedCanvas {
 public:
  SharedCanvas(pid_t pid, int width, int height) : width_(width), height_(height) {
    std::size_t largest = 0;
    for (const int id : SharedSegments(pid)) {
      shmid_ds about{};
      if (shmctl(id, IPC_STAT, &about) == 0 && about.shm_segsz > largest) {
        largest = about.shm_segsz;
        id_ = id;
      }
    }
    if (id_ >= 0) {
      void* at = shmat(id_, nullptr, SHM_RDONLY);
      // NOLINTNEXTLINE(performance-no-int-to-ptr): shmat's failure value
      pixels_ = at == reinterpret_cast<void*>(-1) ? nullptr : static_cast<const std::uint32_t*>(at);
      stride_ = static_cast<int>(largest / 4 / static_cast<std::size_t>(height_));
    }
  }
  ~SharedCanvas() {
    if (pixels_ != nullptr) {
      shmdt(pixels_);
    }
  }
  SharedCanvas(const SharedCanvas&) = delete;
  SharedCanvas& operator=(const SharedCanvas&) = delete;
  SharedCanvas(SharedCanvas&&) = delete;
  SharedCanvas& operator=(SharedCanvas&&) = delete;

  bool Found() const { return pixels_ != nullptr && stride_ >= width_; }

  Image Picture() const {
    Image image{width_, height_, {}};
    for (int y = 0; y < height_; ++y) {
      for (int x = 0; x < width_; ++x) {
        const std::uint32_t xrgb =
            pixels_[static_cast<std::size_t>(y) * static_cast<std::size_t>(stride_) +
                    static_cast<std::size_t>(x)];
        image.pixels.push_back(Rgb(static_cast<std::uint8_t>(xrgb >> 16U),
                                   static_cast<std::uint8_t>(xrgb >> 8U),
                                   static_cast<std::uint8_t>(xrgb)));
      }
    }
    return image;
  }

 private:
  int width_;
  int height_;
  int id_ = -1;
  int stride_ = 0;
  const std::uint32_t* pixels_ = nullptr;
};

// The system call the process's main thread is blocked in, as /proc shows it: its number and
// arguments, or "running".
std::string MainThreadCall(pid_t pid) {
  std::ifstream call("/proc/" + std::to_string(pid) + "/syscall");
  std::string line;
  std::getline(call, line);
  return line;
}

// Where the main thread sleeps, read once: whether on the display's connection with no time limit
// (nothing drawn is waiting to be shown; it waits for an event or a reply), and the place, the
// poll's descriptors and the stack pointer: waiting for an event and for a reply differ there.
struct MainThreadWait {
  bool untimed = false;
  std::string place;
};

MainThreadWait WaitOf(pid_t pid) {
  std::istringstream fields(MainThreadCall(pid));
  std::vector<std::string> words;
  for (std::string word; fields >> word;) {
    words.push_back(word);
  }
  MainThreadWait wait;
  if (words.size() < 4) {
    return wait;  // running, or unreadable
  }
  const long number = std::stol(words[0]);
  const unsigned long long limit = std::stoull(words[3], nullptr, 16);
  wait.place = words[1] + " " + words[words.size() - 2];
#ifdef SYS_poll
  if (number == SYS_poll) {
    wait.untimed = static_cast<int>(static_cast<unsigned int>(limit)) < 0;  // an int timeout of -1
    return wait;
  }
#endif
  wait.untimed = number == SYS_ppoll && limit == 0;  // no timespec
  return wait;
}

// The server copies a present from the canvas some time after the request, so a frame drawn
// before then would show in the present before it. Holding the server keeps the copy from being
// made: the next move must then be read but not drawn.
TEST(SharedCanvas, TheNextFrameWaitsUntilTheServerHasCopiedThePresentBeforeIt) {
  constexpr int Width = 1024;
  constexpr int Height = 768;
  Session s(Width, Height);
  ASSERT_TRUE(s.WaitUntilReady()) << s.program().Stderr();
  const Moves moves{{700, 100}, {300, 120}, {520, 160}};
  const auto [shown, expected] = s.MoveThrough({moves[0]});
  ASSERT_EQ(shown, expected) << Difference(shown, expected);
  const pid_t pid = s.program().Pid();
  if (MainThreadCall(pid).empty()) {
    GTEST_SKIP() << "this machine does not show a child's system calls in /proc";
  }
  const SharedCanvas canvas(pid, Width, Height);
  ASSERT_TRUE(canvas.Found()) << "Xvfb shares memory";

  // The holder of the server can still move the pointer, and the program gets the events.
  s.x().GrabServer();
  s.x().MoveTo(moves[1].first, moves[1].second);
  s.x().Sync();
  const Image second = Expected(Width, Height, {moves[0], moves[1]});
  // Drawn, and nothing waits to be shown: presented, though not yet copied.
  const bool presented =
      WaitUntil([&] { return canvas.Picture() == second && WaitOf(pid).untimed; });
  const std::string idle = WaitOf(pid).place;
  bool settled = false;
  Image held = canvas.Picture();
  if (presented) {
    s.x().MoveTo(moves[2].first, moves[2].second);
    s.x().Sync();
    // Either the third frame is drawn, or the program waits elsewhere: for the server's reply.
    settled = WaitUntil([&] {
      held = canvas.Picture();
      const MainThreadWait wait = WaitOf(pid);
      return held != second || (wait.untimed && wait.place != idle);
    });
  }
  s.x().UngrabServer();
  s.x().Sync();
  ASSERT_TRUE(presented) << "the second frame was not drawn and shown while the server was held; "
                         << MainThreadCall(pid) << "; " << Difference(held, second);
  ASSERT_TRUE(settled) << "the third move was neither drawn nor waited on; " << MainThreadCall(pid);
  EXPECT_EQ(held, second) << "the third frame was drawn before the second was copied: "
                          << Difference(held, second);

  const Image all = Expected(Width, Height, moves);
  const Image last = s.WaitFor(all);
  EXPECT_EQ(last, all) << "once the server is let go: " << Difference(last, all);
  s.ExpectEscEnds();
}

// What the main thread is blocked in, when it is a sleep with a time limit: a clock, not the
// display, deciding when the program goes on. Empty otherwise.
std::string TimedSleep(pid_t pid) {
  const std::string call = MainThreadCall(pid);
  std::istringstream fields(call);
  std::vector<std::string> words;
  for (std::string word; fields >> word;) {
    words.push_back(word);
  }
  if (words.size() < 5) {
    return {};  // running, or unreadable
  }
  const long number = std::stol(words[0]);
  const auto argument = [&](std::size_t i) { return std::stoull(words[i + 1], nullptr, 16); };
  const auto as_int = [](unsigned long long value) {
    return static_cast<int>(static_cast<unsigned int>(value));
  };
  bool timed = false;
#ifdef SYS_poll
  timed = timed || (number == SYS_poll && as_int(argument(2)) > 0);
#endif
#ifdef SYS_select
  timed = timed || (number == SYS_select && argument(4) != 0);
#endif
  timed = timed || (number == SYS_ppoll && argument(2) != 0) ||
          (number == SYS_pselect6 && argument(4) != 0) ||
          (number == SYS_epoll_wait && as_int(argument(3)) > 0) || number == SYS_nanosleep ||
          number == SYS_clock_nanosleep;
  return timed ? call : std::string();
}

// A real mouse sends a move every few milliseconds: each frame goes to the screen when it is
// drawn, and at no point does the program wait for a refresh's worth of time to pass.
TEST(ContinuousMotion, EveryFrameIsShownWithoutWaitingOnAClock) {
  constexpr int Width = 1024;
  constexpr int Height = 768;
  Session s(Width, Height);
  ASSERT_TRUE(s.WaitUntilReady()) << s.program().Stderr();
  const pid_t pid = s.program().Pid();
  if (MainThreadCall(pid).empty()) {
    GTEST_SKIP() << "this machine does not show a child's system calls in /proc";
  }
  std::atomic<bool> stop{false};
  std::string seen;
  std::thread watcher([&] {
    while (!stop.load() && seen.empty()) {
      seen = TimedSleep(pid);
    }
  });
  Moves moves;
  bool all_shown = true;
  for (int i = 0; i < 40 && all_shown; ++i) {
    // Each move is sent as soon as the one before is on screen, every fifth with a second at once.
    moves.emplace_back(200 + (i * 37) % 600, 80 + (i * 53) % 400);
    s.x().MoveTo(moves.back().first, moves.back().second);
    if (i % 5 == 4) {
      moves.emplace_back(moves.back().first + 9, moves.back().second + 4);
      s.x().MoveTo(moves.back().first, moves.back().second);
    }
    s.x().Sync();
    const Image expected = Expected(Width, Height, moves);
    all_shown = s.WaitFor(expected) == expected;
  }
  stop.store(true);
  watcher.join();
  EXPECT_TRUE(all_shown) << "move " << moves.size() << " was never shown";
  EXPECT_EQ(seen, "") << "the program slept with a time limit";
  s.ExpectEscEnds();
}

// Sends a flood of moves without waiting for it to be drawn.
void Flood(XClient& x, int count) {
  for (int i = 0; i < count; ++i) {
    x.MoveTo(100 + (i * 7) % 800, 100 + (i * 13) % 500);
  }
  x.Sync();
}

// Whether the process has a handler of its own for this signal, as /proc/<pid>/status lists it.
bool Catches(pid_t pid, int signal) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("SigCgt:", 0) == 0) {
      const unsigned long long mask = std::stoull(line.substr(7), nullptr, 16);
      return (mask >> (signal - 1) & 1U) != 0;
    }
  }
  return false;
}

// What the program is doing when it is asked to end.
enum class Stage {
  Starting,    // its handler is in place, the window not yet shown
  AtRest,      // a frame drawn and shown
  MidFlood,    // 60,000 moves sent at once and not yet drawn
  ServerHeld,  // another client holds the server, so the program's wait for a reply never ends
};

struct Ending {
  const char* what;
  int signal;  // 0: the window manager's close request
  Stage stage;
};

class EndsCleanly : public testing::TestWithParam<Ending> {};

TEST_P(EndsCleanly, WithStatusZeroAtOnce) {
  const Ending& c = GetParam();
  Session s(640, 480);
  if (c.stage == Stage::Starting) {
    ASSERT_TRUE(WaitUntil([&] { return Catches(s.program().Pid(), c.signal); }))
        << "the program never took the signal";
  } else {
    ASSERT_TRUE(s.WaitUntilReady()) << s.program().Stderr();
    const auto [shown, expected] = s.MoveThrough({{500, 100}});
    ASSERT_EQ(shown, expected) << Difference(shown, expected);
  }
  if (c.stage == Stage::MidFlood) {
    Flood(s.x(), 60000);
  }
  if (c.stage == Stage::ServerHeld) {
    // The moves are read, and the second one's frame waits for the server to copy the first's:
    // it never can while the server is held.
    s.x().GrabServer();
    s.x().MoveTo(200, 150);
    s.x().MoveTo(210, 160);
    s.x().Sync();
  }
  const auto asked = std::chrono::steady_clock::now();
  if (c.signal == 0) {
    s.x().RequestClose(s.window());
  } else {
    s.program().Signal(c.signal);
  }
  // Asked for within 100 ms; the rest is room for a loaded machine.
  const auto status = s.program().WaitForExit(Budget(300));
  const auto took =
      std::chrono::duration_cast<milliseconds>(std::chrono::steady_clock::now() - asked);
  if (c.stage == Stage::ServerHeld) {
    s.x().UngrabServer();
  }
  ASSERT_TRUE(status.has_value()) << c.what << ": still running " << took.count() << " ms after";
  EXPECT_EQ(ExitCode(*status), 0) << c.what << ": " << s.program().Stderr();
  EXPECT_EQ(s.program().Stderr(), "") << c.what;
}

INSTANTIATE_TEST_SUITE_P(CloseRequestsAndSignals, EndsCleanly,
                         testing::Values(Ending{"WindowClose", 0, Stage::AtRest},
                                         Ending{"SIGTERMAtStart", SIGTERM, Stage::Starting},
                                         Ending{"SIGINTAtStart", SIGINT, Stage::Starting},
                                         Ending{"SIGTERMAtRest", SIGTERM, Stage::AtRest},
                                         Ending{"SIGINTAtRest", SIGINT, Stage::AtRest},
                                         Ending{"SIGTERMMidFlood", SIGTERM, Stage::MidFlood},
                                         Ending{"SIGINTMidFlood", SIGINT, Stage::MidFlood},
                                         Ending{"SIGTERMWhileTheServerIsHeld", SIGTERM,
                                                Stage::ServerHeld}),
                         [](const auto& info) { return std::string(info.param.what); });

// A display that takes connections and never answers them, as a hung X server does.
class SilentDisplay {
 public:
  SilentDisplay() {
    std::filesystem::create_directories("/tmp/.X11-unix");
    for (int number = 480; number < 520 && listener_ < 0; ++number) {
      const std::string path = "/tmp/.X11-unix/X" + std::to_string(number);
      if (std::filesystem::exists(path) ||
          std::filesystem::exists("/tmp/.X" + std::to_string(number) + "-lock")) {
        continue;
      }
      const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
      sockaddr_un address{};
      address.sun_family = AF_UNIX;
      path.copy(address.sun_path, sizeof address.sun_path - 1);
      if (bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
          listen(fd, 4) == 0) {
        listener_ = fd;
        path_ = path;
        display_ = ":" + std::to_string(number);
      } else {
        close(fd);
      }
    }
  }
  ~SilentDisplay() {
    if (listener_ >= 0) {
      close(listener_);
      std::filesystem::remove(path_);
    }
  }
  SilentDisplay(const SilentDisplay&) = delete;
  SilentDisplay& operator=(const SilentDisplay&) = delete;
  SilentDisplay(SilentDisplay&&) = delete;
  SilentDisplay& operator=(SilentDisplay&&) = delete;

  bool Made() const { return listener_ >= 0; }
  const std::string& Display() const { return display_; }
  // Whether a client has connected, to wait for the answer that never comes.
  bool Connected() const {
    pollfd waiting{listener_, POLLIN, 0};
    return poll(&waiting, 1, 0) > 0;
  }

 private:
  int listener_ = -1;
  std::string path_;
  std::string display_;
};

class DisplayNeverAnswers : public testing::TestWithParam<bool> {};

TEST_P(DisplayNeverAnswers, IsGivenUpOnOrEndsOnASignal) {
  const bool signalled = GetParam();
  const SilentDisplay silent;
  ASSERT_TRUE(silent.Made());
  ChildProcess program(SUNMIRRORS_PROGRAM, {},
                       {{"DISPLAY", silent.Display()},
                        {"WAYLAND_DISPLAY", std::nullopt},
                        {"SDL_VIDEODRIVER", std::nullopt}});
  ASSERT_TRUE(WaitUntil([&] { return silent.Connected(); })) << program.Stderr();
  if (signalled) {
    program.Signal(SIGTERM);
    const auto status = program.WaitForExit(Budget(300));
    ASSERT_TRUE(status.has_value()) << "a signal did not end the wait for the display";
    EXPECT_EQ(ExitCode(*status), 0);
    return;
  }
  const auto status = program.WaitForExit(seconds(15));
  ASSERT_TRUE(status.has_value()) << "still waiting for the display after 15 s";
  EXPECT_EQ(ExitCode(*status), 1);
  EXPECT_EQ(program.Stderr(),
            "sunmirrors: the display " + silent.Display() + " did not answer within 5 seconds\n");
}

INSTANTIATE_TEST_SUITE_P(GivenUpAndSignalled, DisplayNeverAnswers, testing::Bool(),
                         [](const auto& info) { return info.param ? "SIGTERM" : "NoAnswer"; });

int Lines(const std::string& text) {
  return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

struct BadStart {
  const char* what;
  std::vector<EnvChange> env;
  const char* names;  // what the message must speak of
};

class RefusesToStart : public testing::TestWithParam<BadStart> {};

TEST_P(RefusesToStart, WithOneLineAndStatusOne) {
  const BadStart& c = GetParam();
  ChildProcess program(SUNMIRRORS_PROGRAM, {}, c.env);
  const auto status = program.WaitForExit(seconds(10));
  ASSERT_TRUE(status.has_value()) << c.what << ": did not end";
  EXPECT_EQ(ExitCode(*status), 1) << c.what << ": " << program.Stderr();
  EXPECT_EQ(Lines(program.Stderr()), 1) << c.what << ": " << program.Stderr();
  EXPECT_NE(program.Stderr().find(c.names), std::string::npos) << program.Stderr();
}

INSTANTIATE_TEST_SUITE_P(NoDisplay, RefusesToStart,
                         testing::Values(BadStart{"NoDisplayNamed",
                                                  {{"DISPLAY", std::nullopt},
                                                   {"WAYLAND_DISPLAY", std::nullopt},
                                                   {"SDL_VIDEODRIVER", std::nullopt}},
                                                  "display"},
                                         BadStart{"DisplayPointingNowhere",
                                                  {{"DISPLAY", ":32123"},
                                                   {"WAYLAND_DISPLAY", std::nullopt},
                                                   {"SDL_VIDEODRIVER", std::nullopt}},
                                                  "display"},
                                         BadStart{"WaylandDisplayPointingNowhere",
                                                  {{"DISPLAY", std::nullopt},
                                                   {"WAYLAND_DISPLAY", "sunmirrors-nowhere"},
                                                   {"SDL_VIDEODRIVER", std::nullopt}},
                                                  "display"},
                                         BadStart{"DisplayNameWithAnEndOfLine",
                                                  {{"DISPLAY", ":32123\nelsewhere"},
                                                   {"WAYLAND_DISPLAY", std::nullopt},
                                                   {"SDL_VIDEODRIVER", std::nullopt}},
                                                  ":32123\\nelsewhere"},
                                         BadStart{"OffscreenDriver",
                                                  {{"DISPLAY", std::nullopt},
                                                   {"WAYLAND_DISPLAY", std::nullopt},
                                                   {"SDL_VIDEODRIVER", "offscreen"}},
                                                  "SDL_VIDEODRIVER=offscreen shows no window"},
                                         BadStart{"DummyDriverBesideADisplay",
                                                  {{"DISPLAY", ":32123"},
                                                   {"WAYLAND_DISPLAY", std::nullopt},
                                                   {"SDL_VIDEODRIVER", "dummy"}},
                                                  "SDL_VIDEODRIVER=dummy shows no window"}),
                         [](const auto& info) { return std::string(info.param.what); });

TEST(RefusesToStartWithoutAFont, WithOneLineAndStatusOne) {
  Xvfb xvfb(320, 240);
  XClient keep_server_up(xvfb.Display());
  // A fontconfig configuration that knows no font directory.
  char dir[] = "/tmp/sunmirrors-nofonts-XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string config = std::string(dir) + "/fonts.conf";
  FILE* file = std::fopen(config.c_str(), "w");
  ASSERT_NE(file, nullptr);
  std::fputs("<?xml version=\"1.0\"?>\n<fontconfig><cachedir>", file);
  std::fputs(dir, file);
  std::fputs("</cachedir></fontconfig>\n", file);
  std::fclose(file);

  ChildProcess program(SUNMIRRORS_PROGRAM, {},
                       {{"DISPLAY", xvfb.Display()}, {"FONTCONFIG_FILE", config}});
  const auto status = program.WaitForExit(seconds(10));
  ASSERT_TRUE(status.has_value());
  EXPECT_EQ(ExitCode(*status), 1) << program.Stderr();
  EXPECT_EQ(Lines(program.Stderr()), 1) << program.Stderr();
  EXPECT_NE(program.Stderr().find("font"), std::string::npos) << program.Stderr();
  std::remove(config.c_str());
  std::filesystem::remove_all(dir);
}

// getenv in one thread while another calls setenv is undefined: the font is searched for on a
// thread of its own while the display is opened.
TEST(Environment, IsNotChangedWhileAnotherThreadRuns) {
  if (Sanitized) {
    GTEST_SKIP() << "the sanitizers' runtime must come first among preloaded libraries";
  }
  Session s(640, 480, {.env = {{"LD_PRELOAD", SUNMIRRORS_ENVIRONMENT_GUARD}}});
  ASSERT_TRUE(s.WaitUntilReady()) << s.program().Stderr();
  const auto [shown, expected] = s.MoveThrough({{500, 100}});
  EXPECT_EQ(shown, expected) << Difference(shown, expected);
  s.ExpectEscEnds();
  EXPECT_EQ(s.program().Stderr(), "");
}

// An X server that takes only clients holding its cookie, as a desktop session's does.
TEST(RefusedConnection, IsSaidInOneLineOfTheProgramsOwn) {
  char dir[] = "/tmp/sunmirrors-auth-XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string file = std::string(dir) + "/Xauthority";
  {
    // One MIT-MAGIC-COOKIE-1 entry: family, address, display number, name, data, each length
    // first in two bytes, most significant first.
    std::ofstream out(file, std::ios::binary);
    const auto field = [&](const std::string& bytes) {
      out.put(static_cast<char>(bytes.size() >> 8U)).put(static_cast<char>(bytes.size() & 0xffU));
      out << bytes;
    };
    out.put(static_cast<char>(0xff)).put(static_cast<char>(0xff));
    field("");
    field("");
    field("MIT-MAGIC-COOKIE-1");
    field("0123456789abcdef");
  }
  Xvfb xvfb(320, 240, {"-auth", file});
  ChildProcess program(SUNMIRRORS_PROGRAM, {},
                       {{"DISPLAY", xvfb.Display()},
                        {"XAUTHORITY", "/dev/null"},
                        {"WAYLAND_DISPLAY", std::nullopt},
                        {"SDL_VIDEODRIVER", std::nullopt}});
  const auto status = program.WaitForExit(seconds(10));
  ASSERT_TRUE(status.has_value());
  EXPECT_EQ(ExitCode(*status), 1);
  EXPECT_EQ(Lines(program.Stderr()), 1) << program.Stderr();
  EXPECT_EQ(program.Stderr().rfind("sunmirrors: cannot open the display " + xvfb.Display() +
                                       " (x11): the X server refused the connection: ",
                                   0),
            0U)
      << program.Stderr();
  std::filesystem::remove_all(dir);
}

// Too little memory for a large screen's canvas is named, with what was asked for.
TEST(NotEnoughMemory, IsSaidInOneLine) {
  if (Sanitized) {
    GTEST_SKIP() << "AddressSanitizer reserves more address space than the limit allows";
  }
  // 126 MiB of canvas in 120 MiB of address space, which the rest of the program fits in (about
  // 96 MiB with Debian unstable's libraries; below that fontconfig runs out reading its files).
  Session s(7680, 4320, {.launcher = {"/usr/bin/prlimit", "--as=125829120"}});
  const auto status = s.program().WaitForExit(seconds(10));
  ASSERT_TRUE(status.has_value()) << "ran in 120 MiB of address space";
  EXPECT_EQ(ExitCode(*status), 1);
  EXPECT_EQ(Lines(s.program().Stderr()), 1) << s.program().Stderr();
  EXPECT_NE(s.program().Stderr().find("not enough memory for a 7680 x 4320 canvas"),
            std::string::npos)
      << s.program().Stderr();
}

// Whether the process ignores this signal, as /proc/<pid>/status lists it.
bool Ignores(pid_t pid, int signal) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("SigIgn:", 0) == 0) {
      const unsigned long long mask = std::stoull(line.substr(7), nullptr, 16);
      return (mask >> (signal - 1) & 1U) != 0;
    }
  }
  return false;
}

class DyingDisplay : public testing::TestWithParam<bool> {};

TEST_P(DyingDisplay, EndsTheProgramWithStatusOneAndOneLine) {
  Session s(1024, 768);
  ASSERT_TRUE(s.WaitUntilReady()) << s.program().Stderr();
  const auto [shown, expected] = s.MoveThrough({{700, 100}});
  ASSERT_EQ(shown, expected) << Difference(shown, expected);
  // A write that meets the closed connection would otherwise end it by SIGPIPE, silently: seen
  // now and then in the middle of a flood.
  EXPECT_TRUE(Ignores(s.program().Pid(), SIGPIPE));
  if (GetParam()) {
    Flood(s.x(), 10000);
  }
  s.x().Abandon();
  s.xvfb().Kill();
  const auto status = s.program().WaitForExit(Budget(2000));
  ASSERT_TRUE(status.has_value()) << "still running two seconds after the display went away";
  EXPECT_EQ(ExitCode(*status), 1) << "killed by a signal, or the wrong status";
  EXPECT_EQ(Lines(s.program().Stderr()), 1) << s.program().Stderr();
  EXPECT_NE(s.program().Stderr().find("display"), std::string::npos) << s.program().Stderr();
}

INSTANTIATE_TEST_SUITE_P(AtRestAndMidFlood, DyingDisplay, testing::Values(false, true),
                         [](const auto& info) { return info.param ? "MidFlood" : "AtRest"; });

class ScreenSize : public testing::TestWithParam<std::pair<int, int>> {};

TEST_P(ScreenSize, StartsDrawsAFrameAndEndsOnEsc) {
  const auto [width, height] = GetParam();
  Session s(width, height);
  ASSERT_TRUE(s.WaitUntilReady()) << s.program().Stderr();
  const int x = width * 7 / 10;
  const int y = height * 3 / 20;
  const auto [shown, expected] = s.MoveThrough({{x, y}}, seconds(20));
  EXPECT_EQ(shown, expected) << Difference(shown, expected);
  s.ExpectEscEnds();
}

// 320 x 240 is smaller than the layout expects: the pivots stand above the target.
INSTANTIATE_TEST_SUITE_P(SmallAndLarge, ScreenSize,
                         testing::Values(std::pair{320, 240}, std::pair{3840, 2160}), SizeName);

TEST(Memory, StaysFlatOverAHundredThousandPointerEvents) {
  // Freed memory must go back to the allocator at once for the resident set to mean anything.
  Session s(1024, 768,
            {.env = {{"ASAN_OPTIONS", "quarantine_size_mb=0:thread_local_quarantine_size_kb=0"}}});
  ASSERT_TRUE(s.WaitUntilReady()) << s.program().Stderr();
  long after_first = 0;
  constexpr int Batches = 100;
  constexpr int PerBatch = 1000;
  for (int batch = 0; batch < Batches; ++batch) {
    // Each batch wanders low on the screen and ends near the top, where no earlier ray reaches,
    // so that the end of the batch shows as a green pixel under the pointer.
    for (int i = 0; i < PerBatch - 1; ++i) {
      s.x().MoveTo(150 + (i * 7 + batch) % 700, 300 + (i * 13) % 250);
    }
    const int end_x = (batch % 2 == 0 ? 100 : 900) + batch % 13;
    s.x().MoveTo(end_x, 40);
    s.x().Sync();
    const Image done = s.x().WaitForScreen(
        [&](const Image& screen) { return screen.At(end_x, 40) == Green; }, seconds(20));
    ASSERT_EQ(done.At(end_x, 40), Green) << "batch " << batch << " was never drawn";
    if (batch == 0) {
      after_first = s.program().StatusKb("VmRSS");
    }
  }
  const long after_all = s.program().StatusKb("VmRSS");
  std::cout << "resident after 1,000 events " << after_first << " kB, after 100,000 " << after_all
            << " kB\n";
  EXPECT_LE(after_all - after_first, 1024);
  EXPECT_TRUE(s.program().Running());
}

// Waits until the program's resident set is at most this; returns the last reading.
long WaitForResidentAtMost(const ChildProcess& program, long kb, milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  long resident = program.StatusKb("VmRSS");
  while (resident > kb && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(milliseconds(10));
    resident = program.StatusKb("VmRSS");
  }
  return resident;
}

TEST(Floods, TwoOfAHundredThousandMovesDrawEveryFrameAndGiveBackTheirMemory) {
  constexpr int Count = 100000;
  // What holding a flood's backlog took goes back once it is drawn.
  constexpr long Slack = 2048;
  // Back to back, never twice in a row at one place (that sends no event).
  Moves flood;
  for (int i = 0; i < Count; ++i) {
    flood.emplace_back(40 + (i * 37) % 940, 30 + (i * 53) % 700);
  }
  Session s(1024, 768, {.env = {{"SUNMIRRORS_FRAME_COUNT", "1"}}, .keep_stdout = true});
  ASSERT_TRUE(s.WaitUntilReady()) << s.program().Stderr();
  const auto [first_shown, first_expected] = s.MoveThrough({{700, 100}});
  ASSERT_EQ(first_shown, first_expected) << Difference(first_shown, first_expected);
  const long before = s.program().StatusKb("VmRSS");
  Moves all{{700, 100}};
  for (int round = 0; round < 2; ++round) {
    for (const auto& [x, y] : flood) {
      s.x().MoveTo(x, y);
    }
    s.x().Sync();
    all.insert(all.end(), flood.begin(), flood.end());
    const Image expected = Expected(1024, 768, all);
    const Image shown = s.WaitFor(expected, Budget(30000));
    ASSERT_EQ(shown, expected) << "after flood " << round + 1 << ": "
                               << Difference(shown, expected);
    const long after = WaitForResidentAtMost(s.program(), before + Slack, seconds(5));
    std::cout << "resident before the floods " << before << " kB, after flood " << round + 1 << " "
              << after << " kB\n";
    if (!Sanitized) {
      EXPECT_LE(after - before, Slack) << "after flood " << round + 1;
    }
  }
  s.ExpectEscEnds();
  EXPECT_EQ(PrintedFrames(s.program().Stdout()), std::optional<long>(2L * Count + 1))
      << "stdout: " << s.program().Stdout();
}

TEST(CommandLine, AStrayArgumentGetsAUsageLine) {
  ChildProcess program(SUNMIRRORS_PROGRAM, {"--fullscreen"}, {{"DISPLAY", std::nullopt}});
  const auto status = program.WaitForExit(seconds(10));
  ASSERT_TRUE(status.has_value());
  EXPECT_EQ(ExitCode(*status), 2);
  EXPECT_EQ(Lines(program.Stderr()), 1) << program.Stderr();
  EXPECT_EQ(program.Stderr().rfind("usage: sunmirrors", 0), 0U) << program.Stderr();
}

}  // namespace
}  // namespace sunmirrors::testing_x
