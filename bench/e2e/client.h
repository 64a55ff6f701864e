// A client under measurement: the test harness's child process with its stdout kept, and its CPU
// time read from /proc.
#pragma once

#include <sys/types.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "tests/xserver/child_process.h"

namespace sunmirrors::bench {

using Client = testing_x::ChildProcess;

// User and system time a process has used so far, in clock ticks; -1 once it is gone.
long CpuTicksOf(pid_t pid);

// Starts the program with DISPLAY set to the display and the further variables set.
std::unique_ptr<Client> StartClient(const std::string& path, const std::string& display,
                                    const std::vector<std::pair<std::string, std::string>>& env);

}  // namespace sunmirrors::bench
