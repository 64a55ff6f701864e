// A program started by a test on a terminal of its own: what it writes there is kept, and the
// test types into it as a user would (Ctrl+C as the byte 3).
#pragma once

#include <sys/types.h>

#include <chrono>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/xserver/child_process.h"

namespace sunmirrors::testing_x {

class TerminalChild {
 public:
  TerminalChild(const std::string& path, const std::vector<std::string>& args,
                const std::vector<EnvChange>& env);
  ~TerminalChild();
  TerminalChild(const TerminalChild&) = delete;
  TerminalChild& operator=(const TerminalChild&) = delete;
  TerminalChild(TerminalChild&&) = delete;
  TerminalChild& operator=(TerminalChild&&) = delete;

  // Types these bytes on the terminal.
  void Type(const std::string& bytes) const;
  // The wait status once the child has ended within the timeout.
  std::optional<int> WaitForExit(std::chrono::milliseconds timeout);
  // What it wrote on the terminal so far.
  std::string Output() const;

 private:
  void Read();

  pid_t pid_ = -1;
  int terminal_ = -1;  // the terminal's side the test holds
  std::optional<int> status_;
  mutable std::mutex mutex_;
  std::string output_;
  std::thread reader_;
};

}  // namespace sunmirrors::testing_x
