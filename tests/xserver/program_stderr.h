// What a running program has mapped and which SDL it runs on, and what it said past the lines
// that SDL 3.4 has libdecor print.
#pragma once

#include <string>
#include <vector>

namespace sunmirrors::testing_x {

// The files of the program's memory map, one a line as /proc lists them.
std::vector<std::string> MappedFiles(int pid);

// Whether a shared library names this one among those it needs.
bool Needs(const std::string& library, const std::string& needed);

// The system's SDL the program runs on, if any: whether it is linked with libdecor, and its
// minor version (libSDL3.so.0.<minor>.<patch>).
struct SystemSdl {
  bool links_libdecor = false;
  int minor = 0;
};

SystemSdl SdlOf(const std::vector<std::string>& mapped);

// What the program said itself, past the two lines libdecor prints where none of its plugins is
// installed: SDL 3.4 (Debian unstable's) creates libdecor when the compositor offers no
// server-side decorations (weston, mutter), whatever SDL_HINT_VIDEO_WAYLAND_ALLOW_LIBDECOR says,
// though the window does not use it.
std::string SaidByTheProgram(const SystemSdl& sdl, std::string said);

}  // namespace sunmirrors::testing_x
