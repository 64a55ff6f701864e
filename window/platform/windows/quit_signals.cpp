// Windows' counterpart of the quit signals: the console's Ctrl+C, Ctrl+Break and close, where the
// program was started from one. The display is the system's own, with no connection to stall.
#include <SDL3/SDL.h>
#include <windows.h>

#include <atomic>

#include "window/platform/quit_signals.h"

namespace sunmirrors {
namespace {

// What the console's handler, on a thread of the system's, shares with the program: the one
// piece of state outside an object, as a signal handler's would be.
struct Shared {
  std::atomic<bool> listening{false};
  std::atomic<bool> signalled{false};
};
Shared shared;  // NOLINT(cppcoreguidelines-avoid-non-const-global-variables): see above

// Runs on a thread of the system's: it touches nothing of the loop's but the flag, and an event
// for SDL's queue, which the loop's filter leaves there to end SDL's wait.
BOOL WINAPI OnConsoleQuit(DWORD /*event*/) {
  if (shared.listening.load()) {
    shared.signalled.store(true);
    SDL_Event quit{};
    quit.type = SDL_EVENT_QUIT;
    SDL_PushEvent(&quit);
    Sleep(static_cast<DWORD>(ForcedQuit.count()));
  }
  ExitProcess(0);
}

}  // namespace

void EndOnQuitSignals() {
  // A window program is in no console of its own, even when started from one: it joins the one
  // it was started from, where there is one, so that Ctrl+C there reaches it.
  AttachConsole(ATTACH_PARENT_PROCESS);
  SetConsoleCtrlHandler(OnConsoleQuit, TRUE);
}

QuitListener::QuitListener() : signalled_(shared.signalled) {
  shared.listening.store(true);
}

QuitListener::~QuitListener() {
  shared.listening.store(false);
}

DisplayDeadline::DisplayDeadline(std::string_view /*line*/, std::chrono::milliseconds /*limit*/) {}

DisplayDeadline::~DisplayDeadline() = default;

}  // namespace sunmirrors
