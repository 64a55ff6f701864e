#include "tests/xserver/wine_prefix.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <utility>

#include "tests/xserver/session_bus.h"

namespace sunmirrors::testing_x {
namespace {

namespace fs = std::filesystem;
using std::chrono::seconds;

// What every Wine run in a test gets: its prefix and home, no debug channels, no Gecko or Mono
// to offer, and no menu entries written into the home of whoever runs the tests.
std::vector<EnvChange> WineEnvironment(const std::string& prefix, const std::string& home,
                                       const std::string& display) {
  return {{"WINEPREFIX", prefix},
          {"WINEARCH", "win64"},
          {"WINEDEBUG", "-all"},
          {"WINEDLLOVERRIDES", "mscoree,mshtml=;winemenubuilder.exe=d"},
          {"HOME", home},
          {"DISPLAY", display.empty() ? std::nullopt : std::optional<std::string>(display)},
          {"WAYLAND_DISPLAY", std::nullopt},
          NoSessionBus()};
}

std::string Slurp(const std::string& path) {
  std::ifstream in(path);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Runs a command to its end, or throws with what it said.
void MustRun(const std::string& path, const std::vector<std::string>& args,
             const std::vector<EnvChange>& env, std::chrono::milliseconds timeout) {
  ChildProcess child(path, args, env);
  const std::optional<int> status = child.WaitForExit(timeout);
  if (!status || ExitCode(*status) != 0) {
    throw std::runtime_error(path + " failed: " + child.Stderr());
  }
}

// Debian 12 and 13 link the server into /usr/bin; Debian unstable's Wine keeps it only beside its
// libraries, in the architecture's folder. Empty where there is none.
std::string WineServer() {
  if (fs::exists("/usr/bin/wineserver")) {
    return "/usr/bin/wineserver";
  }
  std::error_code error;
  for (const fs::directory_entry& lib : fs::directory_iterator("/usr/lib", error)) {
    const fs::path server = lib.path() / "wine" / "wineserver";
    if (fs::exists(server, error)) {
      return server.string();
    }
  }
  return {};
}

std::string WineVersion() {
  ChildProcess wine("/usr/bin/wine", {"--version"}, {}, true);
  if (!wine.WaitForExit(seconds(30))) {
    throw std::runtime_error("wine --version did not end");
  }
  return wine.Stdout();
}

// The user folders wineboot links to $HOME become folders of the prefix's own, so that every copy
// is whole in itself and nothing a test does reaches a home outside it.
void OwnUserFolders(const fs::path& users) {
  for (const fs::directory_entry& user : fs::directory_iterator(users)) {
    for (const fs::directory_entry& entry : fs::directory_iterator(user.path())) {
      if (entry.is_symlink()) {
        fs::remove(entry.path());
        fs::create_directory(entry.path());
      }
    }
  }
}

// An exclusive lock on a file, released when destroyed.
class FileLock {
 public:
  explicit FileLock(const std::string& path) : fd_(open(path.c_str(), O_CREAT | O_RDWR, 0600)) {
    if (fd_ < 0 || flock(fd_, LOCK_EX) != 0) {
      throw std::runtime_error("cannot lock " + path);
    }
  }
  ~FileLock() { close(fd_); }
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  FileLock(FileLock&&) = delete;
  FileLock& operator=(FileLock&&) = delete;

 private:
  int fd_;
};

// Makes the template once per build and Wine version; tests that come meanwhile wait for it.
void EnsureTemplate(const std::string& dir) {
  const FileLock lock(dir + ".lock");
  const std::string marker = dir + "/.sunmirrors-wine-version";
  const std::string version = WineVersion();
  if (fs::exists(marker) && Slurp(marker) == version) {
    return;
  }
  fs::remove_all(dir);
  const TempDir home("sunmirrors-wineboot");
  const std::vector<EnvChange> env = WineEnvironment(dir, home.Path(), "");
  MustRun("/usr/bin/wineboot", {"-i"}, env, seconds(300));
  // The server writes the registry out when it ends.
  const std::string server = WineServer();
  if (server.empty()) {
    throw std::runtime_error("no wineserver in /usr/bin or /usr/lib/*/wine");
  }
  MustRun(server, {"-w"}, env, seconds(60));
  OwnUserFolders(fs::path(dir) / "drive_c" / "users");
  std::ofstream(marker) << version;
}

// A copy is 700 MB: those of runs that ended without their destructors (killed, or ended by
// Xlib's I/O error handler) go before a new one is made. Each names the process it belongs to.
void RemoveOrphans() {
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator("/tmp", error)) {
    if (entry.path().filename().string().rfind(std::string(WinePrefix::FolderName) + "-", 0) != 0) {
      continue;
    }
    const std::string owner = Slurp((entry.path() / "owner").string());
    if (owner.empty()) {
      continue;  // being made now, or not one of these
    }
    const long pid = std::strtol(owner.c_str(), nullptr, 10);
    if (pid > 0 && kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) {
      std::error_code ignored;
      fs::remove_all(entry.path(), ignored);
    }
  }
}

}  // namespace

WinePrefix::WinePrefix() : path_(dir_.Path() + "/prefix") {
  RemoveOrphans();
  std::ofstream(dir_.Path() + "/owner") << getpid();
  const std::string template_dir = SUNMIRRORS_WINE_TEMPLATE;
  EnsureTemplate(template_dir);
  MustRun("/bin/cp", {"-a", template_dir, path_}, {}, seconds(120));
  fs::create_directory(dir_.Path() + "/home");
}

WinePrefix::~WinePrefix() {
  if (const std::string path = WineServer(); !path.empty()) {
    ChildProcess server(path, {"-k"}, WineEnvironment(path_, dir_.Path() + "/home", ""));
    server.WaitForExit(seconds(10));
  }
  // The server's folder is named by the prefix's device and inode, under /tmp/.wine-<uid>, or
  // under the folder Debian's Wine names in the prefix's file "wineserver".
  struct stat prefix {};
  if (stat(path_.c_str(), &prefix) != 0) {
    return;
  }
  const std::string named = Slurp(path_ + "/wineserver");
  const std::string parent =
      "/tmp/" + (named.empty() ? ".wine-" + std::to_string(getuid()) : named);
  std::array<char, 64> name{};
  std::snprintf(name.data(), name.size(), "server-%llx-%llx",
                static_cast<unsigned long long>(prefix.st_dev),
                static_cast<unsigned long long>(prefix.st_ino));
  std::error_code ignored;
  fs::remove_all(fs::path(parent) / name.data(), ignored);
}

std::unique_ptr<ChildProcess> WinePrefix::Start(const std::vector<std::string>& command,
                                                const std::string& display, bool keep_stdout,
                                                const std::vector<EnvChange>& extra_env) const {
  std::vector<EnvChange> env = WineEnvironment(path_, dir_.Path() + "/home", display);
  env.insert(env.end(), extra_env.begin(), extra_env.end());
  return std::make_unique<ChildProcess>("/usr/bin/wine", command, env, keep_stdout);
}

std::unique_ptr<ChildProcess> WinePrefix::StartWithMemory(const std::vector<std::string>& command,
                                                          const std::string& display,
                                                          long long data_bytes) const {
  std::vector<std::string> limited{"--data=" + std::to_string(data_bytes), "--", "/usr/bin/wine"};
  limited.insert(limited.end(), command.begin(), command.end());
  // prlimit sets its own limit and execs wine: the process is still the one started here.
  return std::make_unique<ChildProcess>("/usr/bin/prlimit", limited,
                                        WineEnvironment(path_, dir_.Path() + "/home", display));
}

std::unique_ptr<TerminalChild> WinePrefix::StartInConsole(
    const std::vector<std::string>& command, const std::string& display,
    const std::vector<EnvChange>& extra_env) const {
  std::vector<EnvChange> env = WineEnvironment(path_, dir_.Path() + "/home", display);
  env.insert(env.end(), extra_env.begin(), extra_env.end());
  return std::make_unique<TerminalChild>("/usr/bin/wine", command, env);
}

std::optional<std::string> WinePrefix::RegistryValue(const std::string& key,
                                                     const std::string& name) const {
  const std::unique_ptr<ChildProcess> reg = Start({"reg", "query", key, "/v", name}, "", true);
  const std::optional<int> status = reg->WaitForExit(seconds(30));
  if (!status || ExitCode(*status) != 0) {
    return std::nullopt;
  }
  // "    <name>    REG_SZ    <value>\r\n"
  const std::string out = reg->Stdout();
  const std::string type = "    REG_SZ    ";
  const std::size_t at = out.find(name + type);
  if (at == std::string::npos) {
    return std::nullopt;
  }
  const std::size_t begin = at + name.size() + type.size();
  return out.substr(begin, out.find_first_of("\r\n", begin) - begin);
}

void WinePrefix::SetRegistryDword(const std::string& key, const std::string& name,
                                  unsigned long value) const {
  const std::unique_ptr<ChildProcess> reg =
      Start({"reg", "add", key, "/v", name, "/t", "REG_DWORD", "/d", std::to_string(value), "/f"});
  const std::optional<int> status = reg->WaitForExit(seconds(30));
  if (!status || ExitCode(*status) != 0) {
    throw std::runtime_error("reg add " + key + " /v " + name + " failed: " + reg->Stderr());
  }
}

int WinePrefix::Run(const std::vector<std::string>& command,
                    std::chrono::milliseconds timeout) const {
  const std::unique_ptr<ChildProcess> child = Start(command);
  const std::optional<int> status = child->WaitForExit(timeout);
  if (!status) {
    return -1;
  }
  return ExitCode(*status).value_or(-1);
}

std::string WinePrefix::UserFolder() const {
  const passwd* user = getpwuid(getuid());
  if (user == nullptr) {
    throw std::runtime_error("this user has no name, which Wine names its folder by");
  }
  return path_ + "/drive_c/users/" + user->pw_name;
}

}  // namespace sunmirrors::testing_x
