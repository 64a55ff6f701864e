#include "tests/xserver/weston.h"

#include "tests/xserver/session_bus.h"

#include <sys/stat.h>
#include <csignal>

#include <filesystem>
#include <fstream>
#include <iomanip>
#include <stdexcept>
#include <thread>

#include "tests/xserver/invisible_cursor.h"

namespace sunmirrors::testing_x {
namespace {

constexpr auto StartTimeout = std::chrono::seconds(20);
// The desktop's background, as 0xRRGGBB for weston.ini.
constexpr unsigned int DesktopRgb = 0x336699U;

std::string SizeOption(const char* name, int pixels) {
  return std::string("--") + name + "=" + std::to_string(pixels);
}

}  // namespace

Weston::Weston(const NestedIn& how) {
  std::vector<std::string> args{"--backend=x11-backend.so", "--use-pixman",
                                SizeOption("width", how.width), SizeOption("height", how.height),
                                SizeOption("scale", how.scale)};
  if (how.xwayland) {
    args.emplace_back("--xwayland");
  }
  Start(std::move(args), {{"DISPLAY", how.outer_display}});
  // weston logs its output window's size in device pixels and its id; the output is there once
  // that window is mapped.
  const std::string said = "x11 output " + std::to_string(how.width * how.scale) + "x" +
                           std::to_string(how.height * how.scale) + ", window id ";
  const std::string log = Log();
  const auto at = log.find(said);
  if (at == std::string::npos) {
    throw std::runtime_error("weston did not say which window its output is: " + log);
  }
  const unsigned long window = std::stoul(log.substr(at + said.size()));
  XClient outer(how.outer_display);
  const auto deadline = std::chrono::steady_clock::now() + StartTimeout;
  while (!outer.Viewable(window)) {
    if (std::chrono::steady_clock::now() >= deadline) {
      throw std::runtime_error("weston's output window was never mapped: " + Log());
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  output_ = outer.Geometry(window);
  // The desktop is up once the shell has drawn its background in the middle of the output.
  const Image desktop = outer.WaitForScreenArea(
      {output_.x + output_.width / 2, output_.y + output_.height / 2, 1, 1},
      [](const Image& s) { return s.At(0, 0) == Desktop; }, StartTimeout);
  if (desktop.At(0, 0) != Desktop) {
    throw std::runtime_error("weston's desktop never showed: " + Log());
  }
}

Weston::Weston(const Headless& how) {
  Start({"--backend=headless-backend.so", SizeOption("width", how.width),
         SizeOption("height", how.height)},
        {{"DISPLAY", std::nullopt}});
}

void Weston::Start(std::vector<std::string> args, const std::vector<EnvChange>& env) {
  // The runtime directory is private to this weston, so a socket name of its own is enough.
  socket_ = "wayland-sunmirrors";
  const std::string config = runtime_dir_.Path() + "/weston.ini";
  // Debian's defaults but for what would make the picture wait or change: no fade-in, no lock,
  // and a background of a known colour to tell when the desktop is up.
  std::ofstream(config) << "[core]\nidle-time=0\n[shell]\nbackground-color=0xff" << std::hex
                        << std::setw(6) << std::setfill('0') << DesktopRgb
                        << "\nstartup-animation=none\nanimation=none\nclose-animation=none\n"
                           "focus-animation=none\nlocking=false\ncursor-theme="
                        << InvisibleCursorTheme << "\n";
  args.insert(args.end(), {"--socket=" + socket_, "--config=" + config, "--idle-time=0"});
  cursors_ = WriteInvisibleCursorTheme(cursor_dir_.Path());
  std::vector<EnvChange> all{{"XDG_RUNTIME_DIR", runtime_dir_.Path()},
                             {"WAYLAND_DISPLAY", std::nullopt},
                             {"WAYLAND_SOCKET", std::nullopt}};
  // weston's own clients (the desktop's background and panel) set pointer images too.
  all.insert(all.end(), cursors_.begin(), cursors_.end());
  all.insert(all.end(), env.begin(), env.end());
  process_ = std::make_unique<ChildProcess>("/usr/bin/weston", args, all, false, ProcessGroup::Own);
  WaitForSocket();
}

void Weston::WaitForSocket() {
  const std::string path = runtime_dir_.Path() + "/" + socket_;
  const auto deadline = std::chrono::steady_clock::now() + StartTimeout;
  for (;;) {
    struct stat found {};
    if (stat(path.c_str(), &found) == 0 && S_ISSOCK(found.st_mode)) {
      return;
    }
    if (!process_->Running()) {
      throw std::runtime_error("weston ended before it took clients: " + Log());
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      throw std::runtime_error("weston made no socket: " + Log());
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

Weston::~Weston() {
  if (process_ && process_->Running()) {
    process_->Signal(SIGTERM);
    process_->WaitForExit(std::chrono::seconds(5));
  }
}

std::vector<EnvChange> Weston::ClientEnvironment() const {
  // Under the sanitizers, a Wayland client's leaks are not looked for: Mesa's EGL driver, which
  // SDL's renderer loads there and unloads at the end, leaves allocations that LeakSanitizer
  // finds once the driver is gone and cannot name, so no suppression can single them out.
  // Memory errors are still caught, and the X11 tests look for leaks in the same program.
  std::vector<EnvChange> env{{"WAYLAND_DISPLAY", socket_},
                             {"XDG_RUNTIME_DIR", runtime_dir_.Path()},
                             {"DISPLAY", std::nullopt},
                             {"SDL_VIDEODRIVER", std::nullopt},
                             {"ASAN_OPTIONS", "detect_leaks=0"}};
  env.insert(env.end(), cursors_.begin(), cursors_.end());
  return env;
}

std::vector<EnvChange> Weston::XwaylandClientEnvironment(std::chrono::milliseconds timeout) const {
  std::vector<EnvChange> env{{"DISPLAY", XwaylandDisplay(timeout)},
                             {"WAYLAND_DISPLAY", std::nullopt},
                             {"XDG_RUNTIME_DIR", std::nullopt},
                             {"SDL_VIDEODRIVER", std::nullopt},
                             NoSessionBus()};
  env.insert(env.end(), cursors_.begin(), cursors_.end());
  return env;
}

std::string Weston::XwaylandDisplay(std::chrono::milliseconds timeout) const {
  const std::string said = "xserver listening on display ";
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    const std::string log = Log();
    const auto at = log.find(said);
    if (at != std::string::npos) {
      const auto start = at + said.size();
      const auto end = log.find_first_of(" \n", start);
      return log.substr(start, end - start);
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      throw std::runtime_error("weston never said where its Xwayland listens: " + log);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

}  // namespace sunmirrors::testing_x
