// The Linux program on X11 and the Windows program under Wine, each on an Xvfb of its own under
// openbox, side by side: move to visible. Usage: wine_bench LINUX_PROGRAM WINDOWS_PROGRAM
#include <csignal>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "bench/e2e/latency.h"
#include "bench/e2e/spots.h"
#include "tests/xserver/child_process.h"
#include "tests/xserver/openbox.h"
#include "tests/xserver/session_bus.h"
#include "tests/xserver/wine_prefix.h"
#include "tests/xserver/x_client.h"
#include "tests/xserver/xvfb.h"

namespace sunmirrors::bench {
namespace {

using std::chrono::milliseconds;

constexpr int Width = 1280;
constexpr int Height = 720;
constexpr int Moves = 100;

// One program on an X server and window manager of its own, its window up and its first frame
// drawn.
class Session {
 public:
  Session(std::string name, const std::string& path, bool wine)
      : name_(std::move(name)),
        xvfb_(Width, Height),
        x_(xvfb_.Display()),
        openbox_(xvfb_.Display()) {
    const Spot park = Park(Width, Height);
    x_.MoveTo(park.x, park.y);
    x_.Sync();
    if (wine) {
      prefix_ = std::make_unique<testing_x::WinePrefix>();
      program_ = prefix_->Start({path}, xvfb_.Display());
    } else {
      program_ = std::make_unique<testing_x::ChildProcess>(
          path, std::vector<std::string>{},
          std::vector<testing_x::EnvChange>{{"DISPLAY", xvfb_.Display()},
                                            {"WAYLAND_DISPLAY", std::nullopt},
                                            testing_x::NoSessionBus()});
    }
    ready_ = x_.WaitForWindow(program_->Pid(), milliseconds(20000)).has_value() &&
             Moved(StartSpot(Width, Height, 0)).has_value();
  }

  const std::string& Name() const { return name_; }
  bool Ready() const { return ready_; }

  std::optional<double> Moved(const Spot& spot) { return MoveByToVisible(x_, spot.x, spot.y); }

  ~Session() {
    if (program_->Running()) {
      program_->Signal(SIGTERM);
      program_->WaitForExit(milliseconds(5000));
    }
  }
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;
  Session(Session&&) = delete;
  Session& operator=(Session&&) = delete;

 private:
  std::string name_;
  testing_x::Xvfb xvfb_;
  testing_x::XClient x_;
  testing_x::Openbox openbox_;
  std::unique_ptr<testing_x::WinePrefix> prefix_;
  std::unique_ptr<testing_x::ChildProcess> program_;
  bool ready_ = false;
};

int Run(const std::string& linux_program, const std::string& windows_program) {
  std::vector<std::unique_ptr<Session>> sessions;
  sessions.push_back(std::make_unique<Session>("linux", linux_program, false));
  sessions.push_back(std::make_unique<Session>("wine", windows_program, true));
  std::vector<std::vector<double>> moves(sessions.size());
  // Turn by turn, so that load on a shared machine falls on both alike.
  for (int k = 0; k < Moves; ++k) {
    for (std::size_t i = 0; i < sessions.size(); ++i) {
      std::this_thread::sleep_for(milliseconds(20));
      if (!sessions[i]->Ready()) {
        continue;
      }
      if (const auto t = sessions[i]->Moved(LatencySpot(Width, Height, k))) {
        moves[i].push_back(*t);
      }
    }
  }
  std::printf("| program | move to visible, median of %d |\n|---|---|\n", Moves);
  for (std::size_t i = 0; i < sessions.size(); ++i) {
    std::printf("| %s | %.2f ms (%zu seen) |\n", sessions[i]->Name().c_str(), Median(moves[i]),
                moves[i].size());
  }
  return 0;
}

}  // namespace
}  // namespace sunmirrors::bench

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: wine_bench LINUX_PROGRAM WINDOWS_PROGRAM\n");
    return 2;
  }
  return sunmirrors::bench::Run(argv[1], argv[2]);
}
