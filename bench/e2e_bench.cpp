// The program itself under Xvfb at 1920 x 1080, driven by XTest, the screen read back from the
// server: start-up, latency of one move, a flood of moves, CPU at rest and peak memory. Prints one
// table row per figure with its budget. --smoke runs it briefly and enforces nothing.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "field/palette.h"
#include "tests/xserver/child_process.h"
#include "tests/xserver/x_client.h"
#include "tests/xserver/xvfb.h"

namespace sunmirrors::testing_x {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr int Width = 1920;
constexpr int Height = 1080;

double Ms(Clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

struct Row {
  std::string figure;
  std::string measured;
  std::string budget;
  bool pass;
};

void Print(const Row& row, bool smoke) {
  const char* verdict = row.pass ? "PASS" : "FAIL";
  if (row.budget == "-") {
    verdict = "-";
  } else if (smoke) {
    verdict = "smoke";
  }
  std::printf("| %s | %s | %s | %s |\n", row.figure.c_str(), row.measured.c_str(),
              row.budget.c_str(), verdict);
}

std::string Format(const char* pattern, double value) {
  char text[64];
  std::snprintf(text, sizeof text, pattern, value);
  return text;
}

// Polls one pixel until it turns green, the colour every sun ray starts with at the pointer.
std::optional<Clock::time_point> WaitForGreen(XClient& x, int px, int py, milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  while (Clock::now() < deadline) {
    if (x.PixelAt(px, py) == Green) {
      return Clock::now();
    }
    std::this_thread::sleep_for(std::chrono::microseconds(50));
  }
  return std::nullopt;
}

// CPU time the process has used, in clock ticks.
long CpuTicks(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  // Fields after the command name, which is in parentheses and may hold spaces.
  std::istringstream fields(text.substr(text.rfind(')') + 2));
  std::string field;
  long utime = 0;
  long stime = 0;
  for (int i = 3; fields >> field; ++i) {
    if (i == 14) {
      utime = std::stol(field);
    } else if (i == 15) {
      stime = std::stol(field);
      break;
    }
  }
  return utime + stime;
}

int Run(bool smoke) {
  Xvfb xvfb(Width, Height);
  XClient x(xvfb.Display());
  x.InternAtom("_MOTIF_WM_HINTS");
  x.MoveTo(5, Height - 5);
  x.Sync();
  bool all_pass = true;
  auto report = [&](const Row& row) {
    all_pass = all_pass && row.pass;
    Print(row, smoke);
  };

  // Start to ready: the window is mapped and a first move is on screen.
  const auto started = Clock::now();
  ChildProcess program(SUNMIRRORS_PROGRAM, {}, {{"DISPLAY", xvfb.Display()}});
  if (!x.WaitForWindow(program.Pid(), milliseconds(10000))) {
    std::fprintf(stderr, "e2e_bench: the window never appeared: %s\n", program.Stderr().c_str());
    return 1;
  }
  x.MoveTo(300, 100);
  x.Sync();
  const auto ready = WaitForGreen(x, 300, 100, milliseconds(10000));
  if (!ready) {
    std::fprintf(stderr, "e2e_bench: the first move never showed\n");
    return 1;
  }
  const double start_ms = Ms(*ready - started);
  report({"start to ready (mapped, first move drawn)", Format("%.0f ms", start_ms), "250 ms",
          start_ms <= 250});

  // Latency from rest: each move goes to a fresh place the last frame's rays cannot cover (the
  // rays run down from the last position to the pivots), alternating sides of the screen.
  const int moves = smoke ? 20 : 300;
  std::vector<double> latencies;
  for (int k = 0; k < moves; ++k) {
    const int px = (k % 2 == 0 ? 250 : 1650) + (k % 17);
    const int py = 60 + (k % 40) * 5;
    std::this_thread::sleep_for(milliseconds(4));
    x.MoveTo(px, py);
    x.Sync();
    const auto sent = Clock::now();
    if (const auto shown = WaitForGreen(x, px, py, milliseconds(2000))) {
      latencies.push_back(Ms(*shown - sent));
    }
  }
  std::sort(latencies.begin(), latencies.end());
  const auto percentile = [&](double p) {
    return latencies.empty()
               ? 1e9
               : latencies[std::min(
                     latencies.size() - 1,
                     static_cast<std::size_t>(p * static_cast<double>(latencies.size())))];
  };
  report({"move to visible, median of " + std::to_string(latencies.size()),
          Format("%.2f ms", percentile(0.5)), "5 ms", percentile(0.5) <= 5});
  report({"move to visible, 99th percentile", Format("%.2f ms", percentile(0.99)), "-", true});

  // A flood, sent as fast as XTest takes it; the last position is one no earlier ray reaches.
  const int flood = smoke ? 1000 : 10000;
  const auto flood_start = Clock::now();
  for (int i = 0; i < flood - 1; ++i) {
    x.MoveTo(100 + (i * 7) % 1300, 150 + (i * 13) % 400);
  }
  x.MoveTo(1850, 60);
  x.Sync();
  const auto last = WaitForGreen(x, 1850, 60, milliseconds(30000));
  const double flood_ms = last ? Ms(*last - flood_start) : 1e9;
  report({std::to_string(flood) + " moves at once, until the last is visible",
          Format("%.0f ms", flood_ms), "1000 ms", flood_ms <= 1000});
  report(
      {"frames per second during the flood", Format("%.0f", flood / (flood_ms / 1000)), "-", true});

  // At rest: no timer, no polling.
  std::this_thread::sleep_for(milliseconds(300));
  const long before = CpuTicks(program.Pid());
  std::this_thread::sleep_for(milliseconds(smoke ? 1000 : 5000));
  const long idle = CpuTicks(program.Pid()) - before;
  report({std::string("CPU at rest over ") + (smoke ? "1 s" : "5 s"),
          std::to_string(idle) + " ticks", "0 ticks", idle == 0});

  const long peak_kb = program.StatusKb("VmHWM");
  report({"peak resident memory", Format("%.1f MB", static_cast<double>(peak_kb) / 1024), "40 MB",
          peak_kb > 0 && peak_kb <= 40L * 1024});

  if (!program.Running()) {
    std::fprintf(stderr, "e2e_bench: the program ended early: %s\n", program.Stderr().c_str());
    return 1;
  }
  return smoke || all_pass ? 0 : 3;
}

}  // namespace
}  // namespace sunmirrors::testing_x

int main(int argc, char** argv) {
  const bool smoke = argc > 1 && std::strcmp(argv[1], "--smoke") == 0;
  try {
    return sunmirrors::testing_x::Run(smoke);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "e2e_bench: %s\n", e.what());
    return 1;
  }
}
