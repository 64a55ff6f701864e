#include "tests/xserver/nested_compositor.h"

#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <csignal>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/xserver/invisible_cursor.h"
#include "tests/xserver/session_bus.h"
#include "tests/xserver/wait_until.h"

namespace sunmirrors::testing_x {
namespace {

constexpr auto StartTimeout = std::chrono::seconds(20);

std::string FileText(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The fields of /proc/<pid>/stat after the command name; empty when the process is gone.
std::istringstream StatFields(pid_t pid) {
  // The command name, in parentheses, may hold spaces; the fields after it do not.
  const std::string stat = FileText("/proc/" + std::to_string(pid) + "/stat");
  const auto close = stat.rfind(')');
  return std::istringstream(close == std::string::npos ? "" : stat.substr(close + 1));
}

// The process group of a process, from /proc; 0 when it is gone.
pid_t GroupOf(pid_t pid) {
  std::istringstream fields = StatFields(pid);
  std::string state;
  pid_t parent = 0;
  pid_t group = 0;
  fields >> state >> parent >> group;
  return group;
}

// The one-letter state of a process ("T" when stopped by a signal); empty when it is gone.
std::string StateOf(pid_t pid) {
  std::istringstream fields = StatFields(pid);
  std::string state;
  fields >> state;
  return state;
}

// The arguments of a process in this group with this command name, if there is one. A group, not
// the tree below the compositor: wlroots starts its Xwayland through a double fork.
std::optional<std::vector<std::string>> ArgumentsInGroup(pid_t group, const std::string& command) {
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) {
      continue;
    }
    const pid_t pid = std::stoi(name);
    if (FileText(entry.path() / "comm") != command + "\n" || GroupOf(pid) != group) {
      continue;
    }
    std::vector<std::string> args;
    std::istringstream line(FileText(entry.path() / "cmdline"));
    for (std::string arg; std::getline(line, arg, '\0');) {
      args.push_back(arg);
    }
    return args;
  }
  return std::nullopt;
}

// kwin 6 listens on an X display itself and starts its Xwayland only when a client first connects
// there: the display whose lock file holds the compositor's pid. A connection, given up at once,
// is enough to start it. False while there is no such display.
bool KnockOnListeningDisplay(pid_t compositor) {
  for (int number = 0; number < 100; ++number) {
    std::istringstream lock(FileText("/tmp/.X" + std::to_string(number) + "-lock"));
    pid_t holder = 0;
    if (!(lock >> holder) || holder != compositor) {
      continue;
    }
    const std::string path = "/tmp/.X11-unix/X" + std::to_string(number);
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    path.copy(address.sun_path, sizeof address.sun_path - 1);
    const bool knocked =
        connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    close(fd);
    return knocked;
  }
  return false;
}

// Where a program that ended says why.
std::string LastLine(const std::string& text) {
  const auto end = text.find_last_not_of('\n');
  if (end == std::string::npos) {
    return "";
  }
  const auto start = text.rfind('\n', end);
  return text.substr(start == std::string::npos ? 0 : start + 1,
                     end - (start == std::string::npos ? 0 : start + 1) + 1);
}

}  // namespace

int OutputPixels(int logical, double scale) {
  return static_cast<int>(std::lround(logical * scale));
}

std::string CommandOutput(const std::string& path, const std::vector<std::string>& args,
                          const std::vector<EnvChange>& env, std::chrono::milliseconds timeout) {
  ChildProcess command(path, args, env, true);
  const auto status = command.WaitForExit(timeout);
  if (!status || ExitCode(*status) != 0) {
    throw std::runtime_error(path + " failed: " + command.Stderr());
  }
  return command.Stdout();
}

NestedCompositor::NestedCompositor(std::string name, std::string socket)
    : name_(std::move(name)), socket_(std::move(socket)) {
  cursors_ = WriteInvisibleCursorTheme(cursor_dir_.Path());
  // Readable by a compositor that runs as another user.
  std::filesystem::permissions(cursor_dir_.Path(), std::filesystem::perms::owner_all |
                                                       std::filesystem::perms::group_read |
                                                       std::filesystem::perms::group_exec |
                                                       std::filesystem::perms::others_read |
                                                       std::filesystem::perms::others_exec);
}

NestedCompositor::~NestedCompositor() {
  if (process_ && process_->Running()) {
    process_->Signal(SIGTERM);
    process_->Signal(SIGCONT);  // a paused one takes the SIGTERM once it goes on
    process_->WaitForExit(std::chrono::seconds(5));
  }
}

void NestedCompositor::Pause() {
  process_->Signal(SIGSTOP);
  if (!WaitUntil([&] { return StateOf(Pid()) == "T"; })) {
    throw std::runtime_error(name_ + " never stopped: its state is " + StateOf(Pid()));
  }
}

void NestedCompositor::Resume() {
  process_->Signal(SIGCONT);
}

void NestedCompositor::Start(const std::string& path, const std::vector<std::string>& args,
                             const std::vector<EnvChange>& env, const Nested& how,
                             const std::function<bool(Colour)>& desktop,
                             const std::vector<std::string>& run_as) {
  if (!std::filesystem::exists(path)) {
    throw CompositorUnavailable(name_ + " is not installed (" + path + ")");
  }
  std::vector<EnvChange> all{{"DISPLAY", how.outer_display},
                             {"XDG_RUNTIME_DIR", RuntimeDir()},
                             {"WAYLAND_DISPLAY", std::nullopt},
                             {"WAYLAND_SOCKET", std::nullopt},
                             {"HOME", Home()},
                             {"XDG_CONFIG_HOME", Home() + "/config"},
                             {"XDG_CACHE_HOME", Home() + "/cache"},
                             {"XDG_DATA_HOME", Home() + "/data"}};
  all.insert(all.end(), cursors_.begin(), cursors_.end());
  all.insert(all.end(), env.begin(), env.end());
  std::vector<std::string> command = run_as;
  command.push_back(path);
  command.insert(command.end(), args.begin(), args.end());
  process_ = std::make_unique<ChildProcess>(
      command.front(), std::vector<std::string>(command.begin() + 1, command.end()), all, false,
      ProcessGroup::Own);
  WaitForSocket();
  WaitForOutput(how, desktop);
  if (how.xwayland) {
    FindXwayland();
    LetThisUserIn(run_as);
    WaitForWindowManager();
  }
}

void NestedCompositor::WaitForSocket() {
  const auto named = [&](const std::filesystem::directory_entry& entry) {
    const std::string name = entry.path().filename().string();
    return entry.is_socket() &&
           (socket_.empty() ? name.rfind("wayland-", 0) == 0 : name == socket_);
  };
  const auto socket_there = [&] {
    const std::filesystem::directory_iterator dir(RuntimeDir());
    const auto found = std::find_if(begin(dir), end(dir), named);
    if (found == end(dir)) {
      return false;
    }
    socket_ = found->path().filename().string();
    return true;
  };
  WaitUntil([&] { return socket_there() || !process_->Running(); }, StartTimeout);
  if (!socket_there()) {
    if (!process_->Running()) {
      // 127: the kernel refused to run it (ChildProcess's code when exec fails).
      const std::optional<int> code = ExitCode(*process_->WaitForExit(std::chrono::seconds(0)));
      throw CompositorUnavailable(name_ + " ended before it took clients (exit code " +
                                  (code ? std::to_string(*code) : "none: killed") +
                                  (code == 127 ? ", it could not be run" : "") +
                                  "): " + LastLine(Log()));
    }
    throw std::runtime_error(name_ + " made no socket in time: " + Log());
  }
}

void NestedCompositor::WaitForOutput(const Nested& how,
                                     const std::function<bool(Colour)>& desktop) {
  XClient outer(how.outer_display);
  // The outer server is the test's own: the compositor's output is the one window mapped there.
  const auto window = outer.WaitForWindowNamed("", StartTimeout);
  if (!window) {
    throw std::runtime_error(name_ + "'s output window was never mapped: " + Log());
  }
  const int width = OutputPixels(how.width, how.scale);
  const int height = OutputPixels(how.height, how.scale);
  WaitUntil([&] {
    const WindowGeometry g = outer.Geometry(*window);
    return g.width == width && g.height == height;
  });
  output_ = outer.Geometry(*window);
  if (output_.width != width || output_.height != height) {
    throw std::runtime_error(name_ + "'s output window is " + std::to_string(output_.width) + "x" +
                             std::to_string(output_.height) + ": " + Log());
  }
  const Image middle = outer.WaitForScreenArea(
      {output_.x + output_.width / 2, output_.y + output_.height / 2, 1, 1},
      [&](const Image& s) { return desktop(s.At(0, 0)); }, StartTimeout);
  if (!desktop(middle.At(0, 0))) {
    std::ostringstream seen;
    seen << std::hex << middle.At(0, 0);
    throw std::runtime_error(name_ + "'s desktop never showed (the middle of its output is 0x" +
                             seen.str() + "): " + Log());
  }
}

void NestedCompositor::FindXwayland() {
  // Its arguments can read empty for a moment while it is being executed: waited for with the
  // display among them.
  std::optional<std::vector<std::string>> args;
  bool knocked = false;
  WaitUntil(
      [&] {
        args = ArgumentsInGroup(Pid(), "Xwayland");
        if (!args && !knocked) {
          knocked = KnockOnListeningDisplay(Pid());
        }
        xwayland_display_.clear();
        xwayland_auth_.clear();
        for (std::size_t i = 1; args && i < args->size(); ++i) {
          if ((*args)[i].rfind(':', 0) == 0) {
            xwayland_display_ = (*args)[i];
          } else if ((*args)[i] == "-auth" && i + 1 < args->size()) {
            xwayland_auth_ = (*args)[i + 1];
          }
        }
        return !xwayland_display_.empty();
      },
      StartTimeout);
  if (!args) {
    throw std::runtime_error(name_ + " started no Xwayland: " + Log());
  }
  if (xwayland_display_.empty()) {
    throw std::runtime_error(name_ + "'s Xwayland was given no display");
  }
}

void NestedCompositor::LetThisUserIn(const std::vector<std::string>& run_as) {
  // An Xwayland lets in its own user, or the holders of its cookie: the test's connections and
  // the program, run as this process's user without the cookie, are let in by name.
  const passwd* me = getpwuid(geteuid());
  if (me == nullptr) {
    throw std::runtime_error("this process's user has no name");
  }
  std::vector<std::string> command = run_as;
  command.insert(command.end(), {"/usr/bin/xhost", std::string("+si:localuser:") + me->pw_name});
  std::vector<EnvChange> env{{"DISPLAY", xwayland_display_}};
  if (!xwayland_auth_.empty()) {
    env.emplace_back("XAUTHORITY", xwayland_auth_);
  }
  std::string refused;
  // Its Xwayland may still be starting.
  const bool in = WaitUntil(
      [&] {
        try {
          CommandOutput(command.front(),
                        std::vector<std::string>(command.begin() + 1, command.end()), env,
                        StartTimeout);
          return true;
        } catch (const std::runtime_error& e) {
          refused = e.what();
          return false;
        }
      },
      StartTimeout);
  if (!in) {
    throw std::runtime_error(name_ + "'s Xwayland never let this user in: " + refused);
  }
}

void NestedCompositor::WaitForWindowManager() {
  // As a user's program starts once the desktop is up: a window mapped before the X window
  // manager runs would be managed (or not) by whatever it finds when it comes.
  XClient x(xwayland_display_);
  if (!WaitUntil([&] { return x.WindowManagerCheck().has_value(); }, StartTimeout)) {
    throw std::runtime_error(name_ + "'s Xwayland never had a window manager: " + Log());
  }
}

std::vector<EnvChange> NestedCompositor::WaylandClientEnvironment() const {
  // As Weston::ClientEnvironment: no leak search on Wayland under the sanitizers.
  std::vector<EnvChange> env{{"WAYLAND_DISPLAY", socket_},       {"XDG_RUNTIME_DIR", RuntimeDir()},
                             {"DISPLAY", std::nullopt},          {"SDL_VIDEODRIVER", std::nullopt},
                             {"ASAN_OPTIONS", "detect_leaks=0"}, NoSessionBus()};
  env.insert(env.end(), cursors_.begin(), cursors_.end());
  return env;
}

std::vector<EnvChange> NestedCompositor::XwaylandClientEnvironment() const {
  if (xwayland_display_.empty()) {
    throw std::runtime_error(name_ + " runs no Xwayland");
  }
  std::vector<EnvChange> env{{"DISPLAY", xwayland_display_},    {"WAYLAND_DISPLAY", std::nullopt},
                             {"XDG_RUNTIME_DIR", std::nullopt}, {"SDL_VIDEODRIVER", std::nullopt},
                             {"XAUTHORITY", std::nullopt},      NoSessionBus()};
  env.insert(env.end(), cursors_.begin(), cursors_.end());
  return env;
}

}  // namespace sunmirrors::testing_x
