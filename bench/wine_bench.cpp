// The Linux program on X11, and the Windows program, its floor and that floor's input alone under
// Wine, each on an Xvfb of its own under openbox, side by side: move to visible. Usage:
// wine_bench LINUX_PROGRAM WINDOWS_PROGRAM WINE_FLOOR [NAME=WINDOWS_PROGRAM...]; each further
// Windows program (another build of the program, say) runs in the same rounds under its name.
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
#include "bench/e2e/picture.h"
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
  Session(std::string name, const std::vector<std::string>& command, bool wine)
      : name_(std::move(name)),
        xvfb_(Width, Height),
        x_(xvfb_.Display()),
        openbox_(xvfb_.Display()) {
    const Spot park = Park(Width, Height);
    x_.MoveTo(park.x, park.y);
    x_.Sync();
    if (wine) {
      prefix_ = std::make_unique<testing_x::WinePrefix>();
      program_ = prefix_->Start(command, xvfb_.Display());
    } else {
      program_ = std::make_unique<testing_x::ChildProcess>(
          command.front(), std::vector<std::string>(command.begin() + 1, command.end()),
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
  testing_x::Image Screen() { return x_.Screen(); }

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

struct Client {
  std::string name;
  std::vector<std::string> command;
  bool wine = true;
};

int Run(const std::vector<Client>& clients) {
  std::vector<std::unique_ptr<Session>> sessions;
  sessions.reserve(clients.size());
  for (const Client& client : clients) {
    sessions.push_back(std::make_unique<Session>(client.name, client.command, client.wine));
  }
  std::vector<std::vector<double>> moves(sessions.size());
  // Turn by turn, each round started by the next client, so that load on a shared machine falls
  // on all alike.
  for (int k = 0; k < Moves; ++k) {
    for (std::size_t turn = 0; turn < sessions.size(); ++turn) {
      const std::size_t i = (turn + static_cast<std::size_t>(k)) % sessions.size();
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
  // The floor draws the program's frames, or its figure says nothing of them.
  if (sessions[1]->Ready() && sessions[2]->Ready()) {
    std::printf("\nWine floor picture after the last move: %ld pixels differ below the message\n",
                DifferentPixels(sessions[1]->Screen(), sessions[2]->Screen()));
  }
  return 0;
}

}  // namespace
}  // namespace sunmirrors::bench

int main(int argc, char** argv) {
  using sunmirrors::bench::Client;
  if (argc < 4) {
    std::fprintf(stderr,
                 "usage: wine_bench LINUX_PROGRAM WINDOWS_PROGRAM WINE_FLOOR "
                 "[NAME=WINDOWS_PROGRAM...]\n");
    return 2;
  }
  std::vector<Client> clients{{"linux", {argv[1]}, false},
                              {"wine", {argv[2]}},
                              {"wine_floor", {argv[3]}},
                              {"wine_input_floor", {argv[3], "--dot"}}};
  for (int i = 4; i < argc; ++i) {
    const std::string named = argv[i];
    const std::size_t equals = named.find('=');
    if (equals == std::string::npos || equals == 0) {
      std::fprintf(stderr, "wine_bench: %s is not NAME=WINDOWS_PROGRAM\n", argv[i]);
      return 2;
    }
    clients.push_back({named.substr(0, equals), {named.substr(equals + 1)}});
  }
  return sunmirrors::bench::Run(clients);
}
