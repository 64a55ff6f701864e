#include "window/platform/quit_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <ctime>
#include <stdexcept>

namespace sunmirrors {
namespace {

// What the signal handlers share with the program. A handler can reach nothing else, so this is
// the program's one piece of state outside an object. The descriptors, the timer and the copy of
// stderr are written only before the handlers are installed; what a handler writes while the
// program may read it, or reads while the program may write it, is atomic.
struct Shared {
  std::atomic<bool> listening{false};
  std::atomic<bool> signalled{false};
  int pipe_read = -1;
  int pipe_write = -1;
  int stderr_copy = STDERR_FILENO;  // stderr as it was: a step may take stderr for a while
  timer_t timer{};
  bool timer_made = false;
  std::atomic<int> alarm_status{0};
  char alarm_line[512] = {};  // written before alarm_length says it is there
  std::atomic<std::size_t> alarm_length{0};
};
Shared shared;  // NOLINT(cppcoreguidelines-avoid-non-const-global-variables): see above

static_assert(std::atomic<int>::is_always_lock_free &&
                  std::atomic<std::size_t>::is_always_lock_free,
              "a signal handler may only touch lock-free atomics");

constexpr long ForcedQuitNanoseconds = std::chrono::nanoseconds(ForcedQuit).count();

void ArmTimer(long seconds, long nanoseconds) {
  itimerspec when{};
  when.it_value.tv_sec = seconds;
  when.it_value.tv_nsec = nanoseconds;
  timer_settime(shared.timer, 0, &when, nullptr);
}

void OnAlarm(int /*signal*/) {
  if (const std::size_t length = shared.alarm_length.load(); length > 0) {
    const ssize_t written = write(shared.stderr_copy, shared.alarm_line, length);
    static_cast<void>(written);
  }
  _exit(shared.alarm_status.load());
}

void OnQuit(int /*signal*/) {
  if (!shared.listening.load() || !shared.timer_made) {
    _exit(0);
  }
  const int saved = errno;
  shared.signalled.store(true);
  shared.alarm_status.store(0);
  shared.alarm_length.store(0);
  const char byte = 1;
  const ssize_t written = write(shared.pipe_write, &byte, 1);
  static_cast<void>(written);
  // Whatever the loop is stuck in (a display that holds a reply back), the signal is obeyed.
  ArmTimer(0, ForcedQuitNanoseconds);
  errno = saved;
}

void Install(int signal, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigfillset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(signal, &action, nullptr);
}

}  // namespace

void EndOnQuitSignals() {
  // Installed before anything else runs: a signal that comes while the display is opened or the
  // window is shown ends the program as surely as one at rest.
  Install(SIGINT, OnQuit);
  Install(SIGTERM, OnQuit);
  int ends[2] = {-1, -1};
  if (pipe2(ends, O_CLOEXEC | O_NONBLOCK) == 0) {
    shared.pipe_read = ends[0];
    shared.pipe_write = ends[1];
  }
  const int copy = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
  if (copy >= 0) {
    shared.stderr_copy = copy;
  }
  sigevent event{};
  event.sigev_notify = SIGEV_SIGNAL;
  event.sigev_signo = SIGALRM;
  shared.timer_made = timer_create(CLOCK_MONOTONIC, &event, &shared.timer) == 0;
  Install(SIGALRM, OnAlarm);
}

QuitListener::QuitListener() : descriptor_(shared.pipe_read), signalled_(shared.signalled) {
  if (descriptor_ < 0) {
    throw std::runtime_error("cannot listen for quit signals: no pipe");
  }
  shared.listening.store(true);
}

QuitListener::~QuitListener() {
  shared.listening.store(false);
}

DisplayDeadline::DisplayDeadline(std::string_view line, std::chrono::milliseconds limit) {
  if (!shared.timer_made) {
    return;
  }
  const std::size_t length = std::min(line.size(), sizeof shared.alarm_line);
  shared.alarm_length.store(0);
  std::memcpy(shared.alarm_line, line.data(), length);
  shared.alarm_length.store(length);
  shared.alarm_status.store(1);
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(limit);
  ArmTimer(static_cast<long>(seconds.count()),
           static_cast<long>(std::chrono::nanoseconds(limit - seconds).count()));
}

DisplayDeadline::~DisplayDeadline() {
  if (shared.timer_made) {
    ArmTimer(0, 0);
    shared.alarm_length.store(0);
  }
}

}  // namespace sunmirrors
