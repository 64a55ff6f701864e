// One client (the floor or the program) on an X server of its own, and what is measured on it.
// Every figure ends when the screen shows it: the pixel under the pointer turns green.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "bench/e2e/client.h"
#include "bench/e2e/placement.h"
#include "bench/e2e/spots.h"
#include "tests/xserver/x_client.h"
#include "tests/xserver/xvfb.h"

namespace sunmirrors::bench {

using Clock = std::chrono::steady_clock;

struct FloodTimes {
  // From the last move reaching the server until its frame is on screen; nullopt if never.
  std::optional<double> after_last_ms;
  // From the first move sent until the last one's frame is on screen.
  std::optional<double> total_ms;
};

class Session {
 public:
  // The server and every client started are placed as told.
  Session(const Placement& placement, std::string path, int width, int height,
          std::vector<std::pair<std::string, std::string>> env = {});

  int Width() const { return width_; }
  int Height() const { return height_; }

  // Ends the client running, if any, and starts a fresh one, moving the pointer all the while
  // until a frame shows. Returns the time from process start to that frame, nullopt if none came.
  std::optional<double> Start();
  // Starts a fresh client and waits for its window to be mapped, without moving the pointer.
  bool StartMapped();
  // One move from rest: the time from the move reaching the server until its frame is on screen.
  std::optional<double> Move(Spot spot);
  // Moves to the spots in turn, each the interval after the one before or, with no interval,
  // each once the one before is on screen. For each move, the time from its reaching the server
  // until a frame of it or of a later move is on screen; nullopt for a move never shown.
  std::vector<std::optional<double>> Stream(const std::vector<Spot>& spots,
                                            std::chrono::microseconds interval);
  // Moves to every spot back to back, then to the end spot.
  FloodTimes Flood(const std::vector<Spot>& moves, Spot end);
  // The time the last frame was seen, for keeping the client at rest between moves.
  Clock::time_point LastSeen() const { return last_seen_; }

  // The whole screen as the server holds it.
  testing_x::Image Screen() { return x_.Screen(); }

  // Esc; true once the client has ended. A client that has not ended after a while gets SIGTERM.
  bool EndWithEsc();
  Client& Running() { return *client_; }

 private:
  // Polls the pixel under the spot until it is green. Gives up at the timeout, or sooner once the
  // client has ended, or when neither it nor the server is using any CPU: nothing is left to draw,
  // and the move was lost.
  std::optional<Clock::time_point> WaitForGreen(Spot spot, std::chrono::milliseconds timeout);
  void EndClient();
  void StartClientPlaced();
  static std::vector<pid_t> ServersRunning();
  // CPU ticks of the client and the server together.
  long BusyTicks() const;

  const Placement& placement_;
  std::vector<pid_t> servers_before_;  // to tell this session's server from the others
  std::string path_;
  int width_;
  int height_;
  std::vector<std::pair<std::string, std::string>> env_;
  testing_x::Xvfb xvfb_;
  testing_x::XClient x_;
  pid_t server_ = -1;
  std::unique_ptr<Client> client_;
  Clock::time_point last_seen_;
};

}  // namespace sunmirrors::bench
