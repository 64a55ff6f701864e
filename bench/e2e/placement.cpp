/*
 * Picks three processors from the calling thread's affinity mask and pins processes to them thread
 * by thread; with fewer than three, the placement stays empty and the Place calls do nothing.
 */
#include "bench/e2e/placement.h"

#include <sched.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace sunmirrors::bench {
namespace {

// An affinity call covers one thread, so each entry under /proc/<pid>/task is set; threads created
// later inherit their creator's mask.
void PinTasks(pid_t pid, int processor) {
  cpu_set_t set;
  CPU_ZERO(&set);
  CPU_SET(processor, &set);
  std::error_code error;
  const std::filesystem::path tasks = "/proc/" + std::to_string(pid) + "/task";
  for (const auto& task : std::filesystem::directory_iterator(tasks, error)) {
    sched_setaffinity(static_cast<pid_t>(std::stol(task.path().filename().string())), sizeof set,
                      &set);
  }
}

}  // namespace

Placement Placement::Pinning() {
  Placement placement;
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) {
    return placement;
  }
  std::vector<int> processors;
  // Lowest numbers first: an allowed set of 2, 5, 6, 7 gives server 2, client 5, bench 6.
  for (int p = 0; p < CPU_SETSIZE && processors.size() < 3; ++p) {
    if (CPU_ISSET(p, &allowed)) {
      processors.push_back(p);
    }
  }
  if (processors.size() < 3) {
    return placement;
  }
  placement.server_ = processors[0];
  placement.client_ = processors[1];
  cpu_set_t bench;
  CPU_ZERO(&bench);
  CPU_SET(processors[2], &bench);
  // Children forked from this thread inherit its mask, so they share the bench's processor until
  // placed.
  sched_setaffinity(0, sizeof bench, &bench);
  return placement;
}

void Placement::PlaceServer(pid_t pid) const {
  if (server_) {
    PinTasks(pid, *server_);
  }
}

void Placement::PlaceClient(pid_t pid) const {
  if (client_) {
    PinTasks(pid, *client_);
  }
}

}  // namespace sunmirrors::bench
