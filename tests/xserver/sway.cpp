#include "tests/xserver/sway.h"

#include <pwd.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "field/palette.h"
#include "tests/xserver/invisible_cursor.h"

namespace sunmirrors::testing_x {
namespace {

constexpr const char* Installed = "/usr/bin/sway";
constexpr auto Answer = std::chrono::seconds(10);
constexpr const char* OutputName = "X11-1";     // wlroots' first X11 output
constexpr unsigned int DesktopRgb = 0x336699U;  // Desktop, as sway's configuration writes it

// The user sway runs as when the test runs as root, which sway refuses.
constexpr const char* Unprivileged = "nobody";

// The number after `"key": ` at or before `before`, searching backwards.
int NumberBefore(const std::string& json, const std::string& key, std::size_t before) {
  const auto at = json.rfind("\"" + key + "\": ", before);
  if (at == std::string::npos) {
    throw std::runtime_error("swaymsg's tree has no " + key);
  }
  return std::stoi(json.substr(at + key.size() + 4));
}

}  // namespace

Sway::Sway(const Nested& how) : NestedCompositor("sway", "") {
  const std::string config = Home() + "/sway.conf";
  // The mode is in device pixels, the scale divides it into logical ones.
  std::ofstream(config) << "output " << OutputName << " mode " << OutputPixels(how.width, how.scale)
                        << "x" << OutputPixels(how.height, how.scale) << " scale " << how.scale
                        << " bg #" << std::hex << std::setw(6) << std::setfill('0') << DesktopRgb
                        << " solid_color\n"
                        << "seat seat0 xcursor_theme " << InvisibleCursorTheme << " 24\n"
                        << "xwayland " << (how.xwayland ? "force" : "disable") << "\n";
  std::vector<std::string> run_as;
  if (geteuid() == 0) {
    const passwd* user = getpwnam(Unprivileged);
    if (user == nullptr) {
      throw CompositorUnavailable(std::string("sway refuses root, and there is no user ") +
                                  Unprivileged);
    }
    // Its runtime directory and home must be its own.
    for (const std::string& dir : {RuntimeDir(), Home()}) {
      if (chown(dir.c_str(), user->pw_uid, user->pw_gid) != 0) {
        throw std::runtime_error("cannot give " + dir + " to " + Unprivileged);
      }
    }
    run_as = {"/usr/bin/setpriv", std::string("--reuid=") + Unprivileged,
              "--regid=" + std::to_string(user->pw_gid), "--clear-groups", "--"};
  }
  // One output window on the outer server, drawn without a GPU. The system's fontconfig: the
  // tests' own may lie where the unprivileged user cannot read it, and no text of sway's shows.
  Start(
      Installed, {"-c", config},
      {{"WLR_BACKENDS", "x11"},
       {"WLR_X11_OUTPUTS", "1"},
       {"WLR_RENDERER", "pixman"},
       {"FONTCONFIG_FILE", std::nullopt}},
      how,
      // At a fractional scale sway 1.10 (Debian 13) shows its solid background changed (0x336699
      // as 0x966432), though not the clients' pictures: there, any colour but black tells that
      // the output is drawn.
      [fractional = how.scale != std::floor(how.scale)](Colour c) {
        return fractional ? c != Black : c == Desktop;
      },
      run_as);
  for (const auto& entry : std::filesystem::directory_iterator(RuntimeDir())) {
    if (entry.path().filename().string().rfind("sway-ipc.", 0) == 0) {
      ipc_socket_ = entry.path().string();
    }
  }
  if (ipc_socket_.empty()) {
    throw std::runtime_error("sway made no IPC socket: " + Log());
  }
}

void Sway::SetScale(double scale) {
  std::ostringstream value;
  value << scale;
  CommandOutput("/usr/bin/swaymsg", {"-s", ipc_socket_, "output", OutputName, "scale", value.str()},
                {}, Answer);
}

std::optional<ManagedWindow> Sway::WindowOf(int pid) {
  const std::string tree =
      CommandOutput("/usr/bin/swaymsg", {"-s", ipc_socket_, "-t", "get_tree", "-r"}, {}, Answer);
  // A window is a leaf: its rect and fullscreen_mode are the last ones before its pid.
  const auto at = tree.find("\"pid\": " + std::to_string(pid) + ",");
  if (at == std::string::npos) {
    return std::nullopt;
  }
  const auto rect = tree.rfind("\"rect\": {", at);
  if (rect == std::string::npos) {
    throw std::runtime_error("swaymsg's tree has a window without a rect: " + tree);
  }
  ManagedWindow window;
  const auto rect_end = tree.find('}', rect);
  window.geometry = {NumberBefore(tree, "x", rect_end), NumberBefore(tree, "y", rect_end),
                     NumberBefore(tree, "width", rect_end), NumberBefore(tree, "height", rect_end)};
  window.full_screen = NumberBefore(tree, "fullscreen_mode", at) == 1;
  return window;
}

}  // namespace sunmirrors::testing_x
