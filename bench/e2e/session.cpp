#include "bench/e2e/session.h"

#include <X11/keysym.h>
#include <unistd.h>
#include <csignal>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "field/palette.h"

namespace sunmirrors::bench {
namespace {

using std::chrono::milliseconds;

double Ms(Clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

// A move not on screen is lost once the client has used no CPU for a while, nor then the server
// in a quiet spell without reads of the screen.
constexpr milliseconds ClientIdle(1000);
constexpr milliseconds Quiet(1000);
// Between reads of the pixel. Each read is a round trip to the server, about 0.1 ms on the build
// machine, which bounds how finely a figure is resolved.
constexpr auto PollPause = std::chrono::microseconds(20);

}  // namespace

std::vector<pid_t> Session::ServersRunning() {
  // Xvfb picks its own display number and keeps no lock file then: the servers are found as this
  // process's children named Xvfb.
  std::vector<pid_t> servers;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) {
      continue;
    }
    std::ifstream stat(entry.path() / "stat");
    std::string line;
    std::getline(stat, line);
    const std::size_t open = line.find('(');
    const std::size_t close = line.rfind(')');
    if (open == std::string::npos || close == std::string::npos || close + 4 > line.size()) {
      continue;
    }
    std::istringstream rest(line.substr(close + 2));
    char state = 0;
    long parent = 0;
    rest >> state >> parent;
    if (line.substr(open + 1, close - open - 1) == "Xvfb" && parent == getpid()) {
      servers.push_back(static_cast<pid_t>(std::stol(name)));
    }
  }
  return servers;
}

Session::Session(const Placement& placement, std::string path, int width, int height,
                 std::vector<std::pair<std::string, std::string>> env)
    : placement_(placement),
      servers_before_(ServersRunning()),
      path_(std::move(path)),
      width_(width),
      height_(height),
      env_(std::move(env)),
      xvfb_(width, height),
      x_(xvfb_.Display()) {
  // SDL only sets the hints whose atoms the server already knows, as a window manager's would be.
  x_.InternAtom("_MOTIF_WM_HINTS");
  for (const pid_t server : ServersRunning()) {
    if (std::find(servers_before_.begin(), servers_before_.end(), server) ==
        servers_before_.end()) {
      server_ = server;
    }
  }
  if (server_ > 0) {
    placement_.PlaceServer(server_);
  }
}

void Session::StartClientPlaced() {
  client_ = StartClient(path_, xvfb_.Display(), env_);
  placement_.PlaceClient(client_->Pid());
}

long Session::BusyTicks() const {
  const long client = CpuTicksOf(client_->Pid());
  if (client < 0) {
    return -1;
  }
  return client + (server_ > 0 ? std::max(0L, CpuTicksOf(server_)) : 0);
}

void Session::EndClient() {
  if (client_ && client_->Running()) {
    client_->Signal(SIGTERM);
    client_->WaitForExit(milliseconds(5000));
  }
  client_.reset();
}

std::optional<double> Session::Start() {
  EndClient();
  const Spot park = Park(width_, height_);
  x_.MoveTo(park.x, park.y);
  x_.Sync();
  const auto started = Clock::now();
  StartClientPlaced();
  const auto deadline = started + milliseconds(10000);
  for (int k = 0; Clock::now() < deadline; ++k) {
    const Spot spot = StartSpot(width_, height_, k);
    x_.MoveTo(spot.x, spot.y);
    x_.Sync();
    for (int j = 0; j < 2; ++j) {
      const Spot seen = StartSpot(width_, height_, j);
      if (x_.PixelAt(seen.x, seen.y) == Green) {
        last_seen_ = Clock::now();
        return Ms(last_seen_ - started);
      }
    }
    if (!client_->Running()) {
      return std::nullopt;
    }
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  return std::nullopt;
}

bool Session::StartMapped() {
  EndClient();
  const Spot park = Park(width_, height_);
  x_.MoveTo(park.x, park.y);
  x_.Sync();
  StartClientPlaced();
  return x_.WaitForWindow(client_->Pid(), milliseconds(10000)).has_value();
}

std::optional<Clock::time_point> Session::WaitForGreen(Spot spot, milliseconds timeout) {
  const auto start = Clock::now();
  const auto deadline = start + timeout;
  long ticks = CpuTicksOf(client_->Pid());
  auto busy = start;
  auto next_check = start + milliseconds(250);
  for (;;) {
    if (x_.PixelAt(spot.x, spot.y) == Green) {
      return Clock::now();
    }
    const auto now = Clock::now();
    const char* gave_up = nullptr;
    if (now >= deadline) {
      gave_up = "time is up";
    } else if (now >= next_check) {
      const long used = CpuTicksOf(client_->Pid());
      if (used < 0) {
        gave_up = "the client has ended";
      } else if (used != ticks) {
        ticks = used;
        busy = now;
      } else if (now - busy > ClientIdle) {
        // The client may only be waiting for a busy server. Reading the screen keeps the server
        // busy too, so watch both for a while without reading it.
        const long before = BusyTicks();
        std::this_thread::sleep_for(Quiet);
        if (x_.PixelAt(spot.x, spot.y) == Green) {
          return Clock::now();
        }
        if (BusyTicks() == before) {
          gave_up = "nothing is being drawn";
        }
        busy = Clock::now();
      }
      next_check = Clock::now() + milliseconds(250);
    }
    if (gave_up != nullptr) {
      std::fprintf(stderr, "e2e_bench: %s at %dx%d never showed (%d, %d) after %.0f ms: %s\n",
                   path_.c_str(), width_, height_, spot.x, spot.y, Ms(Clock::now() - start),
                   gave_up);
      return std::nullopt;
    }
    std::this_thread::sleep_for(PollPause);
  }
}

std::optional<double> Session::Move(Spot spot) {
  // From the move itself: the reply to a sync can wait behind what the server does for the client
  // it drew for, which would start one client's clock later than the other's.
  const auto sent = Clock::now();
  x_.MoveTo(spot.x, spot.y);
  x_.Sync();
  const auto shown = WaitForGreen(spot, milliseconds(2000));
  if (!shown) {
    return std::nullopt;
  }
  last_seen_ = *shown;
  return Ms(*shown - sent);
}

std::vector<std::optional<double>> Session::Stream(const std::vector<Spot>& spots,
                                                   std::chrono::microseconds interval) {
  std::vector<std::optional<double>> shown(spots.size());
  if (interval.count() == 0) {
    std::transform(spots.begin(), spots.end(), shown.begin(),
                   [&](Spot spot) { return Move(spot); });
    return shown;
  }
  std::vector<Clock::time_point> sent(spots.size());
  std::size_t next = 0;    // the next move to send
  std::size_t unseen = 0;  // the oldest move not yet shown
  auto due = Clock::now();
  auto give_up = Clock::time_point::max();
  while (unseen < spots.size() && Clock::now() < give_up) {
    if (next < spots.size() && Clock::now() >= due) {
      sent[next] = Clock::now();
      x_.MoveTo(spots[next].x, spots[next].y);
      x_.Sync();
      due += interval;
      if (++next == spots.size()) {
        give_up = sent[next - 1] + milliseconds(2000);
      }
      continue;
    }
    // Newest first: a later move's frame shows every earlier move as well. A move due to be sent
    // comes before reading further.
    for (std::size_t j = next; j-- > unseen;) {
      if (x_.PixelAt(spots[j].x, spots[j].y) == Green) {
        last_seen_ = Clock::now();
        for (; unseen <= j; ++unseen) {
          shown[unseen] = Ms(last_seen_ - sent[unseen]);
        }
        break;
      }
      if (next < spots.size() && Clock::now() >= due) {
        break;
      }
    }
    std::this_thread::sleep_for(PollPause);
  }
  return shown;
}

FloodTimes Session::Flood(const std::vector<Spot>& moves, Spot end) {
  const auto first = Clock::now();
  for (const Spot& spot : moves) {
    x_.MoveTo(spot.x, spot.y);
  }
  x_.MoveTo(end.x, end.y);
  x_.Sync();
  const auto last = Clock::now();
  const auto shown = WaitForGreen(end, milliseconds(60000));
  if (!shown) {
    return {};
  }
  last_seen_ = *shown;
  return {Ms(*shown - last), Ms(*shown - first)};
}

bool Session::EndWithEsc() {
  if (!client_) {
    return false;
  }
  x_.TapKey(XK_Escape);
  x_.Sync();
  if (client_->WaitForExit(milliseconds(5000))) {
    return true;
  }
  client_->Signal(SIGTERM);
  client_->WaitForExit(milliseconds(5000));
  return false;
}

}  // namespace sunmirrors::bench
