// Clients on weston nested in Xvfb, side by side: start to first frame, move to visible and peak
// resident memory. Usage: wayland_bench NAME=PATH... (each a Wayland client drawing the frame).
#include <csignal>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "bench/e2e/client.h"
#include "bench/e2e/latency.h"
#include "bench/e2e/spots.h"
#include "field/palette.h"
#include "tests/xserver/child_process.h"
#include "tests/xserver/weston.h"
#include "tests/xserver/x_client.h"
#include "tests/xserver/xvfb.h"

namespace sunmirrors::bench {
namespace {

using std::chrono::milliseconds;

constexpr int Width = 1280;
constexpr int Height = 720;
constexpr int Starts = 5;
constexpr int Moves = 100;

// One client on a weston of its own; places are the output's.
class WaylandSession {
 public:
  WaylandSession(std::string name, std::string path)
      : name_(std::move(name)),
        path_(std::move(path)),
        outer_(Width + 200, Height + 200),
        x_(outer_.Display()),
        weston_({outer_.Display(), Width, Height}),
        output_(weston_.Output()) {}

  const std::string& Name() const { return name_; }

  std::optional<double> Start() {
    End();
    const Spot park = Park(Width, Height);
    // Into the output from outside it, as weston's X11 backend needs to place its pointer.
    x_.MoveTo(output_.x + output_.width + 16, output_.y + output_.height + 16);
    x_.Sync();
    x_.MoveTo(output_.x + park.x, output_.y + park.y);
    x_.Sync();
    const auto started = Clock::now();
    client_ = std::make_unique<testing_x::ChildProcess>(path_, std::vector<std::string>{},
                                                        weston_.ClientEnvironment());
    for (int k = 0; Clock::now() < started + milliseconds(10000); ++k) {
      const Spot spot = StartSpot(Width, Height, k);
      x_.MoveTo(output_.x + spot.x, output_.y + spot.y);
      x_.Sync();
      if (ShowsGreenAtStart()) {
        return Ms(Clock::now() - started);
      }
      if (!client_->Running()) {
        return std::nullopt;
      }
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return std::nullopt;
  }

  bool ShowsGreenAtStart() {
    for (int j = 0; j < 2; ++j) {
      const Spot seen = StartSpot(Width, Height, j);
      if (x_.PixelAt(output_.x + seen.x, output_.y + seen.y) == Green) {
        return true;
      }
    }
    return false;
  }

  std::optional<double> Move(int k) {
    const Spot spot = LatencySpot(Width, Height, k);
    return MoveToVisible(x_, output_.x + spot.x, output_.y + spot.y);
  }

  long PeakKb() const { return client_ ? client_->StatusKb("VmHWM") : -1; }
  // Clock ticks the client uses over this long at rest.
  long TicksAtRest(milliseconds rest) const {
    const long before = CpuTicksOf(client_->Pid());
    std::this_thread::sleep_for(rest);
    return CpuTicksOf(client_->Pid()) - before;
  }

  void End() {
    if (client_ && client_->Running()) {
      client_->Signal(SIGTERM);
      client_->WaitForExit(milliseconds(5000));
    }
    // weston may show the ended client's last frame for a moment: the next start must not see it.
    const auto deadline = Clock::now() + milliseconds(2000);
    while (client_ && Clock::now() < deadline && ShowsGreenAtStart()) {
      std::this_thread::sleep_for(milliseconds(1));
    }
    client_.reset();
  }

 private:
  std::string name_;
  std::string path_;
  testing_x::Xvfb outer_;
  testing_x::XClient x_;
  testing_x::Weston weston_;
  testing_x::WindowGeometry output_;
  std::unique_ptr<testing_x::ChildProcess> client_;
};

int Run(const std::vector<std::string>& clients) {
  std::vector<std::unique_ptr<WaylandSession>> sessions;
  for (const std::string& c : clients) {
    const auto at = c.find('=');
    sessions.push_back(std::make_unique<WaylandSession>(c.substr(0, at), c.substr(at + 1)));
  }
  std::vector<std::vector<double>> starts(sessions.size());
  std::vector<std::vector<double>> moves(sessions.size());
  std::vector<long> peaks(sessions.size(), 0);
  // Turn by turn, so that load on a shared machine falls on all alike; one start not counted.
  for (int round = 0; round <= Starts; ++round) {
    for (std::size_t i = 0; i < sessions.size(); ++i) {
      const auto t = sessions[i]->Start();
      if (round > 0 && t) {
        starts[i].push_back(*t);
      }
    }
  }
  for (int k = 0; k < Moves; ++k) {
    for (std::size_t i = 0; i < sessions.size(); ++i) {
      std::this_thread::sleep_for(milliseconds(20));
      if (const auto t = sessions[i]->Move(k)) {
        moves[i].push_back(*t);
      }
    }
  }
  std::vector<long> rest(sessions.size(), 0);
  for (std::size_t i = 0; i < sessions.size(); ++i) {
    rest[i] = sessions[i]->TicksAtRest(milliseconds(3000));
  }
  std::printf(
      "| client | start to first frame, median of %d | move to visible, median of %d | "
      "peak resident (VmHWM) | CPU over 3 s at rest |\n|---|---|---|---|---|\n",
      Starts, Moves);
  for (std::size_t i = 0; i < sessions.size(); ++i) {
    peaks[i] = sessions[i]->PeakKb();
    std::printf("| %s | %.1f ms | %.2f ms (%zu seen) | %.1f MB | %ld ticks |\n",
                sessions[i]->Name().c_str(), Median(starts[i]), Median(moves[i]), moves[i].size(),
                static_cast<double>(peaks[i]) / 1024.0, rest[i]);
    sessions[i]->End();
  }
  return 0;
}

}  // namespace
}  // namespace sunmirrors::bench

int main(int argc, char** argv) {
  return sunmirrors::bench::Run(std::vector<std::string>(argv + 1, argv + argc));
}
