// A program started by a test, with its stderr kept in a file; killed if still running at the end.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace sunmirrors::testing_x {

// An environment change for the child: a value to set, or nullopt to unset the variable.
using EnvChange = std::pair<std::string, std::optional<std::string>>;

// Own: the child leads a process group of its own, and whatever it started is killed with it
// at the end; for servers that start helpers of their own.
enum class ProcessGroup { Shared, Own };

class ChildProcess {
 public:
  // keep_stdout: what the child writes to stdout is kept for Stdout(), else thrown away.
  ChildProcess(const std::string& path, const std::vector<std::string>& args,
               const std::vector<EnvChange>& env, bool keep_stdout = false,
               ProcessGroup group = ProcessGroup::Shared);
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  ChildProcess(ChildProcess&&) = delete;
  ChildProcess& operator=(ChildProcess&&) = delete;

  pid_t Pid() const { return pid_; }
  // The wait status once the child has ended within the timeout.
  std::optional<int> WaitForExit(std::chrono::milliseconds timeout);
  bool Running();
  void Signal(int signal) const;
  // A size field of /proc/<pid>/status in kB, such as "VmRSS" or "VmHWM"; -1 if there is none.
  long StatusKb(const std::string& field) const;
  // What the child wrote to stderr so far.
  std::string Stderr() const;
  // What it wrote to stdout, when it was kept; else empty.
  std::string Stdout() const;

 private:
  pid_t pid_ = -1;
  std::optional<int> status_;
  ProcessGroup group_;
  std::string stderr_path_;
  std::string stdout_path_;  // empty unless stdout is kept
};

// The exit code of a wait status, or nullopt when the child was killed by a signal.
std::optional<int> ExitCode(int status);

// User and system time a process has used so far, in clock ticks; -1 once it is gone.
long CpuTicksOf(pid_t pid);

}  // namespace sunmirrors::testing_x
