// Where the bench's processes run: every X server on one processor, every client on another and
// the bench on a third, so that each client meets the same placement and the scheduler's choice
// of cores, which alone moves a median by half, falls on none of them.
#pragma once

#include <sys/types.h>

#include <optional>

namespace sunmirrors::bench {

class Placement {
 public:
  // Takes three of the processors the bench may use and moves the bench to the third; places
  // nothing where it may use fewer.
  static Placement Pinning();

  // Each of the process's threads to its processor.
  void PlaceServer(pid_t pid) const;
  void PlaceClient(pid_t pid) const;
  // Whether the processes are placed at all.
  bool Places() const { return server_.has_value(); }

 private:
  std::optional<int> server_;
  std::optional<int> client_;
};

}  // namespace sunmirrors::bench
