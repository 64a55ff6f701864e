// The floor (the same frame drawn by the X server through core requests), the canvas floor (the
// program's canvas copied by the server, with Xlib alone around it) and the program, side by side
// under Xvfb at three screen sizes, driven by XTest, the screen read back from the server:
// start to first frame, move to visible after rest and in continuous motion, a flood, CPU at rest
// and peak memory; then two floods of 100,000 moves with the frames each client counts; and at
// 1920x1080 the program's start beside the SDL floor's (SDL's video, the window, one black frame).
// Prints one markdown table with the program's budgets. --smoke runs briefly at one size and judges
// nothing; sizes named as WIDTHxHEIGHT are measured alone, without the counted floods.
// Exits 3 when a budget is not met, 1 when a figure could not be measured at all.
#include <sys/prctl.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "bench/e2e/picture.h"
#include "bench/e2e/session.h"
#include "bench/e2e/spots.h"
#include "bench/e2e/table.h"
#include "tests/xserver/frame_count.h"

namespace sunmirrors::bench {
namespace {

using std::chrono::microseconds;
using std::chrono::milliseconds;

struct Size {
  int width;
  int height;
};

struct Plan {
  std::vector<Size> sizes;
  int starts;      // measured, after one that warms the caches
  int warm_moves;  // single moves sent first and not counted
  int moves;       // after rest, and in each kind of continuous motion
  int burst;       // moves in one turn of continuous motion, after warm_moves/4 not counted
  int flood;       // moves in one flood
  int floods;
  milliseconds rest;  // for CPU at rest
  int big_flood;      // moves in each of the two counted floods
  Size sdl_floor;     // where the SDL floor's start is measured beside the program's
};

Plan FullPlan() {
  return {{{1024, 768}, {1920, 1080}, {3840, 2160}},
          5,
          20,
          300,
          50,
          10000,
          3,
          milliseconds(5000),
          100000,
          {1920, 1080}};
}

Plan SmokePlan() {
  return {{{1024, 768}}, 1, 4, 20, 10, 1000, 1, milliseconds(1000), 2000, {1024, 768}};
}

// Between single moves each client rests longer than a display refresh, so that every move is a
// move after rest, not part of a stream.
constexpr milliseconds Rest(20);

// Continuous motion: each move sent once the last is on screen, or at a mouse's steady rate.
struct Motion {
  const char* name;
  microseconds interval;  // zero: back to back
};
constexpr std::array<Motion, 4> Motions = {{{"back to back", microseconds(0)},
                                            {"a move every 1 ms", microseconds(1000)},
                                            {"a move every 4 ms", microseconds(4000)},
                                            {"a move every 8 ms", microseconds(8000)}}};

// The program may take at most this many times the canvas floor's time to show a move, and at
// most its time to show a flood's last frame. The floor drawn by the X server itself has no
// budget: a client that draws its own pixels cannot show them sooner than the canvas floor does.
constexpr double LatencyBudget = 1.2;
constexpr double FloodBudget = 1.0;

// The program's start to first frame may take at most this many times the SDL floor's.
constexpr double StartBudget = 1.3;

constexpr int Floor = 0;
constexpr int Program = 1;
// What any client that draws its own pixels needs: the program's canvas and the server's copy.
constexpr int CanvasFloor = 2;
constexpr int Clients = 3;  // measured side by side
// Measured for its start alone: SDL's video, the program's window and one black frame.
constexpr int SdlFloor = 3;
constexpr std::array<const char*, 4> Names = {"the floor", "the program", "the canvas floor",
                                              "the SDL floor"};

// The clients measured: those built alongside, unless the environment names other builds.
std::string ClientPath(int client) {
  constexpr std::array<const char*, 4> Variables = {
      "SUNMIRRORS_FLOOR", "SUNMIRRORS_PROGRAM", "SUNMIRRORS_CANVAS_FLOOR", "SUNMIRRORS_SDL_FLOOR"};
  constexpr std::array<const char*, 4> Built = {SUNMIRRORS_FLOOR, SUNMIRRORS_PROGRAM,
                                                SUNMIRRORS_CANVAS_FLOOR, SUNMIRRORS_SDL_FLOOR};
  const char* named = std::getenv(Variables.at(client));
  if (named != nullptr && *named != '\0') {
    return named;
  }
  return Built.at(client);
}

// Each client first in turn, and the floor and the program in both orders: drift in the machine's
// load falls on all alike.
std::array<int, Clients> Order(int round) {
  constexpr std::array<std::array<int, Clients>, 6> Orders = {{{Floor, Program, CanvasFloor},
                                                               {Program, CanvasFloor, Floor},
                                                               {CanvasFloor, Floor, Program},
                                                               {Program, Floor, CanvasFloor},
                                                               {Floor, CanvasFloor, Program},
                                                               {CanvasFloor, Program, Floor}}};
  return Orders.at(static_cast<std::size_t>(round) % Orders.size());
}

std::string SizeName(const Size& size) {
  return std::to_string(size.width) + "x" + std::to_string(size.height);
}

std::string Thousands(long n) {
  const std::string digits = std::to_string(n);
  std::string grouped;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0 && digits[i - 1] != '-') {
      grouped += ',';
    }
    grouped += digits[i];
  }
  return grouped;
}

std::optional<double> Median(const std::vector<double>& samples) {
  return Percentile(samples, 0.5);
}

void RestBetweenMoves(const Session& session) {
  std::this_thread::sleep_until(session.LastSeen() + Rest);
}

void Settle(Session& session, const char* name) {
  RestBetweenMoves(session);
  if (!session.Move(SettleSpot(session.Width(), session.Height()))) {
    throw std::runtime_error(std::string(name) + " stopped drawing: " + session.Running().Stderr());
  }
}

std::vector<Spot> FloodMoves(const Size& size, int count) {
  std::vector<Spot> moves;
  moves.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count - 1; ++i) {
    moves.push_back(FloodSpot(size.width, size.height, i));
  }
  return moves;
}

// Move-to-visible times of each client, and the moves each never showed.
struct Latencies {
  std::array<std::vector<double>, Clients> ms;
  std::array<int, Clients> unseen{};

  void Add(int client, std::optional<double> ms_or_lost) {
    if (ms_or_lost) {
      ms[client].push_back(*ms_or_lost);
    } else {
      ++unseen[client];
    }
  }
};

void AddLatencyRows(Table& table, const std::string& what, const Latencies& latencies, int moves,
                    const std::string& at) {
  const auto median_floor = Median(latencies.ms[Floor]);
  const auto median_program = Median(latencies.ms[Program]);
  const auto median_canvas = Median(latencies.ms[CanvasFloor]);
  const auto ratio = RatioOf(median_canvas, median_program);
  char budget[32];
  std::snprintf(budget, sizeof budget, "%.1fx canvas floor", LatencyBudget);
  table.Add({"move to visible, " + what + ", median of " + std::to_string(moves) + at,
             Millis(median_floor), Millis(median_program), Ratio(median_floor, median_program),
             budget, Judge(ratio && *ratio <= LatencyBudget), Millis(median_canvas),
             Ratio(median_canvas, median_program)});
  const auto p99_floor = Percentile(latencies.ms[Floor], 0.99);
  const auto p99_program = Percentile(latencies.ms[Program], 0.99);
  const auto p99_canvas = Percentile(latencies.ms[CanvasFloor], 0.99);
  table.Add({"move to visible, " + what + ", 99th percentile" + at, Millis(p99_floor),
             Millis(p99_program), Ratio(p99_floor, p99_program), "-", Verdict::None,
             Millis(p99_canvas), Ratio(p99_canvas, p99_program)});
  const auto& unseen = latencies.unseen;
  if (unseen[Floor] + unseen[Program] + unseen[CanvasFloor] > 0) {
    table.Add({"moves never shown, " + what + at, std::to_string(unseen[Floor]),
               std::to_string(unseen[Program]), "-", "0", Judge(unseen[Program] == 0),
               std::to_string(unseen[CanvasFloor]), "-"});
  }
}

// Each kind of continuous motion in turns of a burst of moves, each client going first in
// turn; the first moves of a burst bring the client into motion and are not counted.
// The spots go on from `spot`, each client seeing the same ones.
void MeasureMotion(const Plan& plan, std::array<Session, Clients>& sessions, int spot, Table& table,
                   const std::string& at) {
  const int warm = std::max(1, plan.warm_moves / 4);
  for (const Motion& motion : Motions) {
    Latencies latencies;
    for (int round = 0; round * plan.burst < plan.moves; ++round) {
      std::vector<Spot> spots;
      spots.reserve(static_cast<std::size_t>(warm) + static_cast<std::size_t>(plan.burst));
      for (int i = 0; i < warm + plan.burst; ++i) {
        spots.push_back(LatencySpot(sessions[Floor].Width(), sessions[Floor].Height(), spot++));
      }
      for (const int s : Order(round)) {
        const auto shown = sessions[s].Stream(spots, motion.interval);
        for (std::size_t i = warm; i < shown.size(); ++i) {
          latencies.Add(s, shown[i]);
        }
      }
    }
    AddLatencyRows(table, std::string("in motion, ") + motion.name, latencies, plan.moves, at);
  }
}

void MeasureSize(const Plan& plan, const Placement& placement, const Size& size, Table& table) {
  std::array<Session, Clients> sessions{
      Session(placement, ClientPath(Floor), size.width, size.height),
      Session(placement, ClientPath(Program), size.width, size.height),
      Session(placement, ClientPath(CanvasFloor), size.width, size.height)};
  const std::string at = " (" + SizeName(size) + ")";
  const bool main_size = size.width == 1920 && size.height == 1080;
  const bool big_size = size.width == 3840 && size.height == 2160;

  // The SDL floor starts in the same rounds, first on even ones and last on odd ones.
  std::optional<Session> sdl_floor;
  if (size.width == plan.sdl_floor.width && size.height == plan.sdl_floor.height) {
    sdl_floor.emplace(placement, ClientPath(SdlFloor), size.width, size.height);
  }
  std::array<std::vector<double>, Names.size()> starts;
  auto start = [&](Session& session, int client, bool counted) {
    const auto ms = session.Start();
    if (!ms) {
      throw std::runtime_error(std::string(Names.at(client)) + " showed no frame at " +
                               SizeName(size) + ": " + session.Running().Stderr());
    }
    if (counted) {
      starts.at(client).push_back(*ms);
    }
  };
  for (int i = 0; i <= plan.starts; ++i) {
    if (sdl_floor && i % 2 == 0) {
      start(*sdl_floor, SdlFloor, i > 0);
    }
    for (const int s : Order(i)) {
      start(sessions[s], s, i > 0);
    }
    if (sdl_floor && i % 2 == 1) {
      start(*sdl_floor, SdlFloor, true);
    }
  }
  const std::string of_starts = ", median of " + std::to_string(plan.starts);
  const auto start_floor = Median(starts[Floor]);
  const auto start_program = Median(starts[Program]);
  const auto start_canvas = Median(starts[CanvasFloor]);
  table.Add({"start to first frame" + of_starts + at, Millis(start_floor), Millis(start_program),
             Ratio(start_floor, start_program), "-", Verdict::None, Millis(start_canvas),
             Ratio(start_canvas, start_program)});
  if (sdl_floor) {
    const auto start_sdl = Median(starts[SdlFloor]);
    const auto ratio = RatioOf(start_sdl, start_program);
    char budget[32];
    std::snprintf(budget, sizeof budget, "%.1fx SDL floor", StartBudget);
    table.Add({"start to first frame beside the SDL floor (its floor column)" + of_starts + at,
               Millis(start_sdl), Millis(start_program), Ratio(start_sdl, start_program), budget,
               Judge(ratio && *ratio <= StartBudget)});
    sdl_floor.reset();
  }

  Latencies after_rest;
  const int single_moves = plan.warm_moves + plan.moves;
  for (int k = 0; k < single_moves; ++k) {
    for (const int s : Order(k)) {
      RestBetweenMoves(sessions[s]);
      const auto ms = sessions[s].Move(LatencySpot(size.width, size.height, k));
      if (k >= plan.warm_moves) {
        after_rest.Add(s, ms);
      }
    }
  }
  AddLatencyRows(table, "after rest", after_rest, plan.moves, at);
  const testing_x::Image floor_screen = sessions[Floor].Screen();
  const long differ = DifferentPixels(floor_screen, sessions[Program].Screen());
  const long canvas_differs = DifferentPixels(floor_screen, sessions[CanvasFloor].Screen());
  table.Add({"picture after the last move, pixels that differ below the message" + at, "-",
             std::to_string(differ), "-", "0", Judge(differ == 0 && canvas_differs == 0),
             std::to_string(canvas_differs), "-"});
  MeasureMotion(plan, sessions, single_moves, table, at);

  const std::vector<Spot> moves = FloodMoves(size, plan.flood);
  std::array<std::vector<double>, Clients> after_last;
  std::array<std::vector<double>, Clients> whole;
  std::array<int, Clients> lost{};
  for (int r = 0; r < plan.floods; ++r) {
    for (const int s : Order(r)) {
      Settle(sessions[s], Names[s]);
      const FloodTimes times = sessions[s].Flood(moves, FloodEnd(size.width, size.height, r));
      if (times.after_last_ms && times.total_ms) {
        after_last[s].push_back(*times.after_last_ms);
        whole[s].push_back(*times.total_ms);
      } else {
        ++lost[s];
      }
    }
  }
  const std::string flood = Thousands(plan.flood) + "-move flood";
  const std::string of_floods = ", median of " + std::to_string(plan.floods);
  auto median_of = [&](const std::array<std::vector<double>, Clients>& times, int client) {
    return lost[client] == 0 ? Median(times[client]) : std::nullopt;
  };
  const auto after_floor = median_of(after_last, Floor);
  const auto after_program = median_of(after_last, Program);
  const auto after_canvas = median_of(after_last, CanvasFloor);
  table.Add({flood + ", last move to its frame" + of_floods + at, Millis(after_floor),
             Millis(after_program), Ratio(after_floor, after_program), "-", Verdict::None,
             Millis(after_canvas), Ratio(after_canvas, after_program)});
  const auto whole_floor = median_of(whole, Floor);
  const auto whole_program = median_of(whole, Program);
  const auto whole_canvas = median_of(whole, CanvasFloor);
  const auto whole_ratio = RatioOf(whole_canvas, whole_program);
  char flood_budget[32];
  std::snprintf(flood_budget, sizeof flood_budget, "%.1fx canvas floor", FloodBudget);
  table.Add({flood + ", first move sent to last frame" + of_floods + at, Millis(whole_floor),
             Millis(whole_program), Ratio(whole_floor, whole_program), flood_budget,
             Judge(whole_ratio && *whole_ratio <= FloodBudget), Millis(whole_canvas),
             Ratio(whole_canvas, whole_program)});

  std::this_thread::sleep_for(milliseconds(300));
  std::array<long, Clients> before{};
  for (int s = 0; s < Clients; ++s) {
    before.at(s) = CpuTicksOf(sessions.at(s).Running().Pid());
  }
  std::this_thread::sleep_for(plan.rest);
  std::array<long, Clients> idle{};
  for (int s = 0; s < Clients; ++s) {
    idle.at(s) = CpuTicksOf(sessions.at(s).Running().Pid()) - before.at(s);
  }
  const std::string seconds = std::to_string(plan.rest.count() / 1000) + " s";
  table.Add({"CPU at rest over " + seconds + at, std::to_string(idle[Floor]) + " ticks",
             std::to_string(idle[Program]) + " ticks", "-", "0 ticks", Judge(idle[Program] == 0),
             std::to_string(idle[CanvasFloor]) + " ticks", "-"});

  const long peak_floor = sessions[Floor].Running().StatusKb("VmHWM");
  const long peak_program = sessions[Program].Running().StatusKb("VmHWM");
  const long peak_canvas = sessions[CanvasFloor].Running().StatusKb("VmHWM");
  const long budget_kb = main_size ? 22L * 1024 : big_size ? 45L * 1024 : 0;
  auto mb = [](long kb) { return static_cast<double>(kb); };
  table.Add({"peak resident memory" + at, Megabytes(peak_floor), Megabytes(peak_program),
             Ratio(mb(peak_floor), mb(peak_program)), budget_kb > 0 ? Megabytes(budget_kb) : "-",
             budget_kb > 0 ? Judge(peak_program > 0 && peak_program <= budget_kb) : Verdict::None,
             Megabytes(peak_canvas), Ratio(mb(peak_canvas), mb(peak_program))});

  for (int s = 0; s < Clients; ++s) {
    if (!sessions[s].Running().Running()) {
      throw std::runtime_error(std::string(Names[s]) +
                               " ended early: " + sessions[s].Running().Stderr());
    }
  }
}

// Two floods in a row on a fresh client that counts its frames.
struct CountedFloods {
  long moves = 0;
  std::optional<long> frames;  // as the client printed them at exit
  std::array<std::optional<double>, 2> after_last_ms;
  std::array<long, 3> rss_kb{};  // before the floods and after each
  bool ended = false;
};

// The client's resident set once it has used no CPU for a while: what a flood leaves behind,
// not what handling it holds. Read at once if it never rests within a few seconds.
long ResidentAtRest(Session& session) {
  constexpr auto Quiet = milliseconds(200);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  long ticks = CpuTicksOf(session.Running().Pid());
  while (std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(Quiet);
    const long now = CpuTicksOf(session.Running().Pid());
    if (now == ticks) {
      break;
    }
    ticks = now;
  }
  return session.Running().StatusKb("VmRSS");
}

CountedFloods RunCountedFloods(const Placement& placement, int client, const Size& size,
                               int count) {
  const char* name = Names[client];
  Session session(placement, ClientPath(client), size.width, size.height,
                  {{"SUNMIRRORS_FRAME_COUNT", "1"}});
  if (!session.StartMapped()) {
    throw std::runtime_error(std::string(name) + " never mapped its window");
  }
  CountedFloods result;
  Settle(session, name);
  result.moves = 1;
  result.rss_kb[0] = ResidentAtRest(session);
  const std::vector<Spot> moves = FloodMoves(size, count);
  for (int f = 0; f < 2; ++f) {
    result.after_last_ms[static_cast<std::size_t>(f)] =
        session.Flood(moves, FloodEnd(size.width, size.height, f)).after_last_ms;
    result.moves += count;
    result.rss_kb[static_cast<std::size_t>(f) + 1] = ResidentAtRest(session);
  }
  result.ended = session.EndWithEsc();
  result.frames = testing_x::PrintedFrames(session.Running().Stdout());
  return result;
}

std::string FramesText(const CountedFloods& run) {
  return run.frames ? Thousands(*run.frames) : "not printed";
}

std::string ShownText(const CountedFloods& run) {
  return Millis(run.after_last_ms[0]) + " / " + Millis(run.after_last_ms[1]);
}

std::string GrowthText(const CountedFloods& run) {
  auto growth = [&](std::size_t f) {
    char text[32];
    std::snprintf(text, sizeof text, "%+.1f",
                  static_cast<double>(run.rss_kb[f] - run.rss_kb[0]) / 1024);
    return std::string(text);
  };
  return growth(1) + " / " + growth(2) + " MB";
}

void MeasureCountedFloods(const Plan& plan, const Placement& placement, Table& table) {
  const Size size{1024, 768};
  const CountedFloods floor = RunCountedFloods(placement, Floor, size, plan.big_flood);
  const CountedFloods program = RunCountedFloods(placement, Program, size, plan.big_flood);
  const std::string floods =
      "two " + Thousands(plan.big_flood) + "-move floods (" + SizeName(size) + ")";
  table.Add({floods + ": frames drawn, of " + Thousands(program.moves) + " moves",
             FramesText(floor), FramesText(program), "-", "every move",
             program.frames ? Judge(*program.frames == program.moves) : Verdict::None});
  table.Add({floods + ": last move to its frame, each flood", ShownText(floor), ShownText(program),
             "-", "shown",
             Judge(program.after_last_ms[0].has_value() && program.after_last_ms[1].has_value())});
  const long growth = std::max(program.rss_kb[1], program.rss_kb[2]) - program.rss_kb[0];
  table.Add({floods + ": resident set after each, over before", GrowthText(floor),
             GrowthText(program), "-", "+2.0 MB", Judge(growth <= 2048)});
  if (!program.ended || !floor.ended) {
    std::fprintf(stderr, "e2e_bench: %s did not end on Esc\n",
                 program.ended ? Names[Floor] : Names[Program]);
  }
}

// WIDTHxHEIGHT, or nothing for anything else.
std::optional<Size> SizeNamed(const char* name) {
  Size size{};
  char end = 0;
  if (std::sscanf(name, "%dx%d%c", &size.width, &size.height, &end) != 2 || size.width <= 0 ||
      size.height <= 0) {
    return std::nullopt;
  }
  return size;
}

int Run(bool smoke, const std::vector<Size>& sizes) {
  // Short sleeps between reads of the screen stay short: the default slack adds 50 us to each.
  prctl(PR_SET_TIMERSLACK, 1UL);
  Plan plan = smoke ? SmokePlan() : FullPlan();
  if (!sizes.empty()) {
    plan.sizes = sizes;
  }
  const Placement placement = Placement::Pinning();
  Table table(smoke);
  for (const Size& size : plan.sizes) {
    MeasureSize(plan, placement, size, table);
  }
  if (sizes.empty()) {
    MeasureCountedFloods(plan, placement, table);
  }
  return smoke || table.AllPass() ? 0 : 3;
}

}  // namespace
}  // namespace sunmirrors::bench

int main(int argc, char** argv) {
  bool smoke = false;
  std::vector<sunmirrors::bench::Size> sizes;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--smoke") == 0) {
      smoke = true;
    } else if (const auto size = sunmirrors::bench::SizeNamed(argv[i])) {
      sizes.push_back(*size);
    } else {
      std::fprintf(stderr, "usage: e2e_bench [--smoke] [WIDTHxHEIGHT...]\n");
      return 1;
    }
  }
  try {
    return sunmirrors::bench::Run(smoke, sizes);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "e2e_bench: %s\n", e.what());
    return 1;
  }
}
