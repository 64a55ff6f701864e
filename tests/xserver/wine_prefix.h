// A Wine prefix of a run's own: a copy of one prefix that `wineboot -i` made once per build.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/xserver/child_process.h"
#include "tests/xserver/temp_dir.h"
#include "tests/xserver/terminal_child.h"

namespace sunmirrors::testing_x {

class WinePrefix {
 public:
  // Copies the build's template (build/wine-template), which the first run to need it makes;
  // others wait on a lock beside it. Throws std::runtime_error when Wine cannot make it.
  WinePrefix();
  // Ends the prefix's wineserver, and with it whatever still runs in the prefix.
  ~WinePrefix();
  WinePrefix(const WinePrefix&) = delete;
  WinePrefix& operator=(const WinePrefix&) = delete;
  WinePrefix(WinePrefix&&) = delete;
  WinePrefix& operator=(WinePrefix&&) = delete;

  // Starts a Windows program (or Wine's own, such as "reg") in the prefix, on this X display,
  // or on none when it is empty, with these changes to its environment too.
  std::unique_ptr<ChildProcess> Start(const std::vector<std::string>& command,
                                      const std::string& display = "", bool keep_stdout = false,
                                      const std::vector<EnvChange>& extra_env = {}) const;
  // Starts a Windows console program (one that waits for the program it starts, as a shell does)
  // on a terminal of its own, which Wine makes its console and that of what it starts: so a user
  // starts a program from a console, and presses Ctrl+C there.
  std::unique_ptr<TerminalChild> StartInConsole(const std::vector<std::string>& command,
                                                const std::string& display,
                                                const std::vector<EnvChange>& extra_env = {}) const;
  // As Start, with the Wine processes it starts held to this many bytes of data memory each
  // (RLIMIT_DATA, through prlimit): a machine with too little memory for what they ask.
  std::unique_ptr<ChildProcess> StartWithMemory(const std::vector<std::string>& command,
                                                const std::string& display,
                                                long long data_bytes) const;
  // Runs it to its end; its exit status, or -1 when it did not end within the timeout.
  int Run(const std::vector<std::string>& command,
          std::chrono::milliseconds timeout = std::chrono::seconds(60)) const;

  // A registry value as `reg query` prints it, or nullopt when there is no such value.
  std::optional<std::string> RegistryValue(const std::string& key, const std::string& name) const;
  // Sets a DWORD value with `reg add`, as a user's setting would be; throws std::runtime_error
  // when reg fails.
  void SetRegistryDword(const std::string& key, const std::string& name, unsigned long value) const;

  // The Unix path of the user's folder in the prefix (C:\users\<name>).
  std::string UserFolder() const;
  const std::string& Path() const { return path_; }

  // Every run's folder in /tmp is named so, with a file "owner" holding its process's pid.
  static constexpr const char* FolderName = "sunmirrors-wine";

 private:
  TempDir dir_{FolderName};
  std::string path_;
};

}  // namespace sunmirrors::testing_x
