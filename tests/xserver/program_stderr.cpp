/*
 * Picks the system's SDL out of a process's memory map and, by its version and its link to
 * libdecor, decides whether libdecor's two lines are cut from the program's output. MappedFiles
 * feeds SdlOf, whose result SaidByTheProgram takes.
 */
#include "tests/xserver/program_stderr.h"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string_view>

#include "tests/xserver/nested_compositor.h"

namespace sunmirrors::testing_x {
namespace {

constexpr std::string_view LibdecorsOwnLines =
    "Couldn't open plugin directory: No such file or directory\n"
    "No plugins found, falling back on no decorations\n";

}  // namespace

std::vector<std::string> MappedFiles(int pid) {
  std::vector<std::string> files;
  std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
  for (std::string line; std::getline(maps, line);) {
    // Anonymous mappings and names such as [heap] hold no slash and are skipped; a file mapped in
    // several segments is listed once for each.
    if (const std::size_t slash = line.find('/'); slash != std::string::npos) {
      files.push_back(line.substr(slash));
    }
  }
  return files;
}

bool Needs(const std::string& library, const std::string& needed) {
  const std::string dynamic =
      CommandOutput("/usr/bin/readelf", {"--dynamic", library}, {}, std::chrono::seconds(10));
  // The bracket stays open so that a name's beginning is enough: libdecor matches
  // [libdecor-0.so.0].
  return dynamic.find("(NEEDED)") != std::string::npos &&
         dynamic.find("[" + needed) != std::string::npos;
}

SystemSdl SdlOf(const std::vector<std::string>& mapped) {
  SystemSdl sdl;
  constexpr std::string_view Name = "/libSDL3.so.0.";
  for (const std::string& file : mapped) {
    if (const std::size_t at = file.find(Name); at != std::string::npos) {
      sdl.links_libdecor = Needs(file, "libdecor");
      // atoi stops at the next dot: libSDL3.so.0.4.2 gives 4.
      sdl.minor = std::atoi(file.c_str() + at + Name.size());
    }
  }
  return sdl;
}

std::string SaidByTheProgram(const SystemSdl& sdl, std::string said) {
  // Text with anything ahead of the two lines is returned whole.
  if (sdl.links_libdecor && sdl.minor >= 4 && said.starts_with(LibdecorsOwnLines)) {
    said.erase(0, LibdecorsOwnLines.size());
  }
  return said;
}

}  // namespace sunmirrors::testing_x
