// SIGINT and SIGTERM end the program with status 0 at once, whatever it is waiting for; a display
// that never answers ends it with one line and status 1.
#pragma once

#include <atomic>
#include <chrono>
#include <string_view>

namespace sunmirrors {

// The first thing main does: until a loop listens, a quit signal ends the program on the spot.
void EndOnQuitSignals();

// How long the loop has to leave after a quit signal before the program is ended where it stands.
inline constexpr std::chrono::milliseconds ForcedQuit{80};

// While one exists, a quit signal is the loop's to act on: it makes Descriptor() readable (where
// the system has such a descriptor; on Windows it wakes SDL's wait instead) and Signalled() true,
// and the program is ended anyway if it has not left within ForcedQuit.
class QuitListener {
 public:
  QuitListener();
  ~QuitListener();
  QuitListener(const QuitListener&) = delete;
  QuitListener& operator=(const QuitListener&) = delete;
  QuitListener(QuitListener&&) = delete;
  QuitListener& operator=(QuitListener&&) = delete;

  int Descriptor() const { return descriptor_; }
  bool Signalled() const { return signalled_.load(); }

 private:
  int descriptor_ = -1;  // -1 where the system has no such descriptor
  const std::atomic<bool>& signalled_;
};

// Ends the program with this line (its end of line included) on stderr and status 1 if it is still
// alive this long after being made: for steps that wait on a display which may never answer.
// Only one at a time.
class DisplayDeadline {
 public:
  DisplayDeadline(std::string_view line, std::chrono::milliseconds limit);
  // Disarms the deadline where there is one to disarm.
  ~DisplayDeadline();  // NOLINT(performance-trivially-destructible): not so on every system
  DisplayDeadline(const DisplayDeadline&) = delete;
  DisplayDeadline& operator=(const DisplayDeadline&) = delete;
  DisplayDeadline(DisplayDeadline&&) = delete;
  DisplayDeadline& operator=(DisplayDeadline&&) = delete;
};

}  // namespace sunmirrors
