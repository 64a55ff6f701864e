#include "tests/xserver/mutter.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "field/palette.h"
#include "tests/xserver/invisible_cursor.h"

namespace sunmirrors::testing_x {

Mutter::Mutter(const Nested& how) : NestedCompositor("mutter", "wayland-sunmirrors") {
  std::vector<std::string> args{"--nested", "--wayland", "--wayland-display=wayland-sunmirrors"};
  if (!how.xwayland) {
    args.emplace_back("--no-x11");
  }
  // Its settings in a file of its private home, never the user's: the pointer images it gives
  // X windows (the root's) come from the cursor theme named there.
  const std::filesystem::path settings = Home() + "/config/glib-2.0/settings";
  std::filesystem::create_directories(settings);
  std::ofstream(settings / "keyfile") << "[org/gnome/desktop/interface]\ncursor-theme='"
                                      << InvisibleCursorTheme << "'\ncursor-size=24\n";
  // The nested output's size.
  Start("/usr/bin/mutter", args,
        {{"MUTTER_DEBUG_DUMMY_MODE_SPECS",
          std::to_string(how.width) + "x" + std::to_string(how.height)},
         {"GSETTINGS_BACKEND", "keyfile"},
         bus_.Environment()},
        how,
        // mutter's own plugin paints a background of its own colour, never black.
        [](Colour c) { return c != Black; });
}

}  // namespace sunmirrors::testing_x
