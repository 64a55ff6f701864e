// A client under measurement: a process started on a display, with what it writes to stdout and
// stderr kept in files, its CPU time and memory read from /proc; killed if still running at the
// end.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace sunmirrors::bench {

// User and system time a process has used so far, in clock ticks; -1 once it is gone.
long CpuTicksOf(pid_t pid);

class Client {
 public:
  // Starts the program with DISPLAY set to the display and the further variables set.
  Client(const std::string& path, const std::string& display,
         const std::vector<std::pair<std::string, std::string>>& env);
  ~Client();
  Client(const Client&) = delete;
  Client& operator=(const Client&) = delete;
  Client(Client&&) = delete;
  Client& operator=(Client&&) = delete;

  pid_t Pid() const { return pid_; }
  bool Running();
  // True once the process has ended within the timeout.
  bool WaitForExit(std::chrono::milliseconds timeout);
  void Signal(int signal) const;
  long CpuTicks() const { return CpuTicksOf(pid_); }
  // A size field of /proc/<pid>/status in kB, such as "VmRSS" or "VmHWM"; -1 if there is none.
  long StatusKb(const std::string& field) const;
  std::string Stdout() const;
  std::string Stderr() const;

 private:
  pid_t pid_ = -1;
  std::optional<int> status_;
  std::string stdout_path_;
  std::string stderr_path_;
};

}  // namespace sunmirrors::bench
