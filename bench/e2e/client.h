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

using testing_x::CpuTicksOf;

// Starts the program with DISPLAY set to the display and the further variables set.
std::unique_ptr<Client> StartClient(const std::string& path, const std::string& display,
                                    const std::vector<std::pair<std::string, std::string>>& env);

}  // namespace sunmirrors::bench
