#include "tests/xserver/kwin.h"

#include <linux/capability.h>
#include <sys/prctl.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "field/palette.h"
#include "tests/xserver/wait_until.h"

namespace sunmirrors::testing_x {
namespace {

constexpr const char* Installed = "/usr/bin/kwin_wayland";
constexpr auto Answer = std::chrono::seconds(10);

// The binary to run: Debian's own, or a copy without its capability where it would be refused.
std::string Runnable(const std::string& copy_dir) {
  // Linux refuses to exec a file whose effective capabilities are outside the bounding set, so the
  // copy is for when CAP_SYS_RESOURCE has been dropped from it. With no kwin installed there is
  // nothing to copy and the path is returned as it is.
  if (!std::filesystem::exists(Installed) || prctl(PR_CAPBSET_READ, CAP_SYS_RESOURCE) == 1) {
    return Installed;
  }
  std::string copy = copy_dir + "/kwin_wayland";
  std::filesystem::copy_file(Installed, copy);  // the file's capability stays behind
  std::filesystem::permissions(copy, std::filesystem::perms::owner_all);
  return copy;
}

}  // namespace

KWin::KWin(const Nested& how) : NestedCompositor("kwin", "wayland-sunmirrors") {
  std::vector<std::string> args{
      "--x11-display",   how.outer_display,          "--width",         std::to_string(how.width),
      "--height",        std::to_string(how.height), "--socket",        "wayland-sunmirrors",
      "--no-lockscreen", "--no-global-shortcuts",    "--no-kactivities"};
  if (how.xwayland) {
    args.emplace_back("--xwayland");
  }
  if (how.scale != 1) {
    // Its output window is the size times the scale: a scaled output of that logical size.
    std::ostringstream scale;
    scale << how.scale;
    args.insert(args.end(), {"--scale", scale.str()});
    // kwin 6 gives a new output the scale its own settings name, 1 where they name none, over
    // the one asked for: named there too (kwin 5 reads no such file).
    std::filesystem::create_directories(Home() + "/config");
    std::ofstream(Home() + "/config/kwinoutputconfig.json")
        << R"([{"name": "outputs", "data": [{"connectorName": "X11-1", "scale": )" << scale.str()
        << R"(, "mode": {"width": )" << std::lround(how.width * how.scale) << R"(, "height": )"
        << std::lround(how.height * how.scale) << R"(, "refreshRate": 60000}}]},)"
        << R"( {"name": "setups", "data": [{"lidClosed": false, "outputs": [{"enabled": true,)"
        << R"( "outputIndex": 0, "position": {"x": 0, "y": 0}, "priority": 0}]}]}])";
  }
  // Its scripts' print() goes to its log, where WindowOf reads the answers.
  Start(Runnable(copy_dir_.Path()), args,
        {bus_.Environment(), {"QT_LOGGING_RULES", "kwin_scripting=true"}}, how,
        [](Colour c) { return c == Black; });
  // kwin takes its name on the bus before its scripting interface is there.
  const auto scripting = [&] {
    try {
      return CommandOutput("/usr/bin/dbus-send",
                           {"--session", "--dest=org.kde.KWin", "--print-reply", "/Scripting",
                            "org.freedesktop.DBus.Introspectable.Introspect"},
                           {bus_.Environment()}, Answer)
                 .find("org.kde.kwin.Scripting") != std::string::npos;
    } catch (const std::runtime_error&) {
      return false;
    }
  };
  if (!WaitUntil(scripting, Answer)) {
    throw std::runtime_error("kwin's scripting interface never came on the session bus: " + Log());
  }
}

int KWin::MajorVersion() {
  // "kwin 6.3.6"
  static const int major = [] {
    const TempDir copy_dir("sunmirrors-kwin-version");
    const std::string said = CommandOutput(Runnable(copy_dir.Path()), {"--version"}, {}, Answer);
    const std::size_t digit = said.find_first_of("0123456789");
    return digit == std::string::npos ? 0 : std::stoi(said.substr(digit));
  }();
  return major;
}

std::optional<ManagedWindow> KWin::WindowOf(int pid) {
  const std::string name = "sunmirrors-" + std::to_string(++scripts_);
  const std::string path = Home() + "/" + name + ".js";
  // One line for the window of this process, if any, then one to say the script has run. kwin 6
  // lists its windows with windowList(); kwin 5 had clientList().
  std::ofstream(path) << "const windows = workspace.windowList ? workspace.windowList()\n"
                      << "                                     : workspace.clientList();\n"
                      << "for (const w of windows) {\n"
                      << "  if (w.pid == " << pid << ") {\n"
                      << "    print('" << name
                      << " window ' + w.x + ' ' + w.y + ' ' + w.width + ' ' + w.height + ' ' +\n"
                      << "          w.fullScreen + ' ' + w.skipTaskbar);\n"
                      << "  }\n"
                      << "}\n"
                      << "print('" << name << " done');\n";
  const std::vector<EnvChange> env{bus_.Environment()};
  const auto call = [&](const std::string& method, std::vector<std::string> args) {
    std::vector<std::string> all{"--session", "--dest=org.kde.KWin", "--print-reply", "/Scripting",
                                 "org.kde.kwin.Scripting." + method};
    all.insert(all.end(), args.begin(), args.end());
    CommandOutput("/usr/bin/dbus-send", all, env, Answer);
  };
  call("loadScript", {"string:" + path, "string:" + name});
  call("start", {});
  const std::string done = "js: " + name + " done";
  WaitUntil([&] { return Log().find(done) != std::string::npos; }, Answer);
  call("unloadScript", {"string:" + name});
  const std::string log = Log();
  if (log.find(done) == std::string::npos) {
    throw std::runtime_error("kwin never ran the script " + path + ": " + log);
  }
  const std::string said = "js: " + name + " window ";
  const auto at = log.find(said);
  if (at == std::string::npos) {
    return std::nullopt;
  }
  std::istringstream fields(log.substr(at + said.size()));
  ManagedWindow window;
  // kwin 6 has an output of a fractional scale a fractional logical size (1707.5 device pixels
  // at 1.25 is 1366.4): each to the nearest whole logical pixel.
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
  std::string full_screen;
  std::string skip_taskbar;
  fields >> x >> y >> width >> height >> full_screen >> skip_taskbar;
  window.geometry = {static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y)),
                     static_cast<int>(std::lround(width)), static_cast<int>(std::lround(height))};
  window.full_screen = full_screen == "true";
  window.off_task_bar = skip_taskbar == "true";
  return window;
}

}  // namespace sunmirrors::testing_x
