// How the program shows its picture on weston: the requests it sends (libwayland's own log,
// WAYLAND_DEBUG=client), and a flood of moves that it must read, draw and show every one of.
#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/desktop/desktop_support.h"
#include "tests/desktop/nested_wayland.h"
#include "tests/xserver/frame_count.h"
#include "tests/xserver/replay.h"

namespace sunmirrors::testing_x {
namespace {

constexpr int OutputWidth = 1024;
constexpr int OutputHeight = 768;

class ShmSession : public NestedWayland {
 public:
  explicit ShmSession(const std::vector<EnvChange>& env)
      : NestedWayland(1280, 1024, {"", OutputWidth, OutputHeight}, ParkX, ParkY, env, true) {}
};

struct Rect {
  long x, y, w, h;
};

// One commit of the window's surface: the buffer attached for it, if any, and the damage asked
// for with it, from the attach on. SDL damages the whole surface each time the compositor answers
// the frame callback SDL keeps on it, apart from the program's commits; that damage comes before
// them and is not counted here.
struct Commit {
  std::optional<long> buffer;
  std::vector<Rect> damage;
  bool after_first_motion = false;
  // The frame callback asked for with it, and whether the compositor had answered the one asked
  // for with the last commit of a buffer before this one was made.
  std::optional<long> frame_callback;
  bool after_last_frame_done = true;
};

// What the program's log says of its window's surface.
struct SurfaceLog {
  std::vector<Commit> commits;
  std::map<long, long> pool_of_buffer;     // wl_buffer id -> the wl_shm_pool it came from
  std::vector<std::string> other_buffers;  // buffers made by other means than wl_shm
};

// libwayland 1.22 writes an object as interface@id, 1.23 on as interface#id (after the queue's
// name in braces).
SurfaceLog ReadLog(const std::string& log) {
  static const std::regex Toplevel(
      R"(-> xdg_wm_base[@#]\d+\.get_xdg_surface\(new id xdg_surface[@#]\d+, wl_surface[@#](\d+)\))");
  static const std::regex Buffer(
      R"(-> wl_shm_pool[@#](\d+)\.create_buffer\(new id wl_buffer[@#](\d+),)");
  static const std::regex Attach(R"(-> wl_surface[@#](\d+)\.attach\((?:wl_buffer[@#](\d+)|nil),)");
  static const std::regex Damage(
      R"(-> wl_surface[@#](\d+)\.damage(?:_buffer)?\((-?\d+), (-?\d+), (-?\d+), (-?\d+)\))");
  static const std::regex CommitLine(R"(-> wl_surface[@#](\d+)\.commit\(\))");
  static const std::regex FrameRequest(
      R"(-> wl_surface[@#](\d+)\.frame\(new id wl_callback[@#](\d+)\))");
  static const std::regex FrameDone(R"(wl_callback[@#](\d+)\.done\()");
  static const std::regex Foreign(
      R"(-> (wl_drm|zwp_linux_dmabuf_v1|zwp_linux_buffer_params_v1)[@#]\d+\.\w*(buffer|params)\w*\()");
  SurfaceLog out;
  std::optional<long> window;
  Commit pending;
  bool moved = false;
  std::set<long> done;                       // frame callbacks the compositor has answered
  std::optional<long> last_buffer_callback;  // asked for with the last commit of a buffer
  std::istringstream lines(log);
  std::string line;
  std::smatch m;
  while (std::getline(lines, line)) {
    if (std::regex_search(line, m, Toplevel)) {
      window = std::stol(m[1]);
    } else if (std::regex_search(line, m, Buffer)) {
      out.pool_of_buffer[std::stol(m[2])] = std::stol(m[1]);
    } else if (std::regex_search(line, m, Foreign)) {
      out.other_buffers.push_back(line);
    } else if (line.find("-> ") == std::string::npos &&
               line.find(".motion(") != std::string::npos &&
               (line.find("wl_pointer@") != std::string::npos ||
                line.find("wl_pointer#") != std::string::npos)) {
      moved = true;
    } else if (window && std::regex_search(line, m, Attach) && std::stol(m[1]) == *window) {
      pending.buffer = m[2].matched ? std::optional<long>(std::stol(m[2])) : std::nullopt;
      pending.damage.clear();
    } else if (window && std::regex_search(line, m, Damage) && std::stol(m[1]) == *window) {
      pending.damage.push_back(
          {std::stol(m[2]), std::stol(m[3]), std::stol(m[4]), std::stol(m[5])});
    } else if (line.find("-> ") == std::string::npos && std::regex_search(line, m, FrameDone)) {
      done.insert(std::stol(m[1]));
    } else if (window && std::regex_search(line, m, FrameRequest) && std::stol(m[1]) == *window &&
               pending.buffer) {
      pending.frame_callback = std::stol(m[2]);
    } else if (window && std::regex_search(line, m, CommitLine) && std::stol(m[1]) == *window) {
      pending.after_first_motion = moved;
      if (pending.buffer) {
        pending.after_last_frame_done =
            !last_buffer_callback || done.contains(*last_buffer_callback);
        last_buffer_callback = pending.frame_callback;
      }
      out.commits.push_back(pending);
      pending = Commit{};
    }
  }
  return out;
}

// Places on the output, never twice in a row the same (that sends no event).
std::vector<Step> FloodOfMoves(int count) {
  std::vector<Step> moves;
  int last_x = -1;
  int last_y = -1;
  for (int i = 0; i < count; ++i) {
    int x = OutputWidth / 2 + static_cast<int>(std::lround(450 * std::sin(i * 0.0123)));
    const int y = OutputHeight / 2 + static_cast<int>(std::lround(300 * std::sin(i * 0.0171 + 1)));
    if (x == last_x && y == last_y) {
      x += 1;
    }
    moves.emplace_back(Move{x, y});
    last_x = x;
    last_y = y;
  }
  return moves;
}

// Sends the moves four times as fast as the fastest pointing device reports (8000 a second), in
// batches of 64. Sent all at once instead, weston turns them into events faster than libwayland
// 1.21's fixed connection buffer and the socket behind it hold for a client that is not reading
// that very moment: 2 of 20 such runs under ASan dropped the program, however it reads.
void SendMovesPaced(XClient& x, int origin_x, int origin_y, const std::vector<Step>& steps) {
  constexpr int Batch = 64;
  constexpr std::chrono::microseconds Interval(31);
  const auto start = std::chrono::steady_clock::now();
  int sent = 0;
  for (const Step& step : steps) {
    if (const auto* move = std::get_if<Move>(&step)) {
      x.MoveTo(origin_x + move->x, origin_y + move->y);
      if (++sent % Batch == 0) {
        x.Sync();
        std::this_thread::sleep_until(start + sent * Interval);
      }
    }
  }
  x.Sync();
}

TEST(WaylandShm, CommitsSharedMemoryBuffersDamagingOnlyWhatChanged) {
  ShmSession s(std::vector<EnvChange>{{"WAYLAND_DEBUG", "client"}});
  ASSERT_TRUE(s.WaitUntilReady()) << "the desktop was never covered: " << s.Stderr();
  const std::vector<Step> moves{Move{700, 100}, Move{200, 300}, Move{900, 650}};
  SendMoves(s.x(), s.output().x, s.output().y, moves);
  const Image expected = Replay(OutputWidth, OutputHeight, moves);
  const Image shown = s.WaitForOutput(expected);
  ASSERT_EQ(shown, expected) << Difference(shown, expected);
  s.x().TapKey(XK_Escape);
  s.x().Sync();
  ExpectEnds(s.program(), 0, Budget(2000), "Esc");

  const SurfaceLog log = ReadLog(s.program().Stderr());
  EXPECT_TRUE(log.other_buffers.empty()) << log.other_buffers.front();
  std::set<long> pools;
  int moved_commits = 0;
  int buffer_commits = 0;
  for (const Commit& c : log.commits) {
    if (c.buffer) {
      ASSERT_EQ(log.pool_of_buffer.count(*c.buffer), 1U)
          << "wl_buffer@" << *c.buffer << " attached, not made from a wl_shm_pool";
      pools.insert(log.pool_of_buffer.at(*c.buffer));
    }
    // Paced by the compositor: a picture is committed only once the last one's frame was done.
    if (c.buffer) {
      EXPECT_TRUE(c.frame_callback.has_value()) << "a commit of a buffer without a frame callback";
      EXPECT_TRUE(c.after_last_frame_done)
          << "a buffer committed before the compositor had answered the last one's frame callback";
      ++buffer_commits;
    }
    if (c.after_first_motion) {
      ++moved_commits;
      for (const Rect& r : c.damage) {
        EXPECT_LT(r.w * r.h, static_cast<long>(OutputWidth) * OutputHeight)
            << "a commit after the first move damages (" << r.x << ", " << r.y << ", " << r.w
            << ", " << r.h << ")";
      }
    }
  }
  EXPECT_EQ(pools.size(), 1U) << "the window's buffers come from one pool";
  EXPECT_GT(moved_commits, 0) << "nothing committed after the moves";
  EXPECT_GT(buffer_commits, 1) << "too few pictures committed to hold their pacing";
}

// The compositor writes events as they come; a client that does not read them soon enough
// fills its connection, and weston drops it ("error in client communication").
TEST(WaylandShm, AFloodOfMovesIsReadDrawnAndShownEveryOne) {
  constexpr int Count = 20000;
  ShmSession s(std::vector<EnvChange>{{"SUNMIRRORS_FRAME_COUNT", "1"}});
  ASSERT_TRUE(s.WaitUntilReady()) << "the desktop was never covered: " << s.Stderr();
  const std::vector<Step> moves = FloodOfMoves(Count);
  SendMovesPaced(s.x(), s.output().x, s.output().y, moves);
  const Image expected = Replay(OutputWidth, OutputHeight, moves);
  const Image shown = s.WaitForOutput(expected, Budget(30000));
  ASSERT_EQ(shown, expected) << Difference(shown, expected) << "\nprogram " << s.program().Pid()
                             << " stdout: " << s.program().Stdout() << "\nstderr: " << s.Stderr();
  s.x().TapKey(XK_Escape);
  s.x().Sync();
  ExpectEnds(s.program(), 0, Budget(2000), "Esc after the flood");
  EXPECT_EQ(PrintedFrames(s.program().Stdout()), std::optional<long>(Count))
      << "stdout: " << s.program().Stdout();
}

}  // namespace
}  // namespace sunmirrors::testing_x
