// console_launcher: starts a Windows program in this console and waits for it, as a shell that
// waits for its command does, and ends with its exit status. It lets Ctrl+C pass to the program
// without ending itself, so that a test can read the program's own status: cmd, in Wine 10, ends
// on Ctrl+C itself. Usage: console_launcher PROGRAM [OUTPUT] (the program's stdout to OUTPUT).
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

// Handled, so that the console's Ctrl+C does not end the launcher. Not ignored with a null
// handler: a process started afterwards would inherit that, and not see Ctrl+C either.
BOOL WINAPI KeepRunning(DWORD /*event*/) {
  return TRUE;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fputs("usage: console_launcher PROGRAM [OUTPUT]\n", stderr);
    return 2;
  }
  SetConsoleCtrlHandler(KeepRunning, TRUE);
  SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
  HANDLE output = INVALID_HANDLE_VALUE;
  STARTUPINFOA start{};
  start.cb = sizeof start;
  if (argc == 3) {
    output = CreateFileA(argv[2], GENERIC_WRITE, FILE_SHARE_READ, &inherited, CREATE_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
    if (output == INVALID_HANDLE_VALUE) {
      std::fprintf(stderr, "console_launcher: cannot write %s\n", argv[2]);
      return 1;
    }
    start.dwFlags = STARTF_USESTDHANDLES;
    start.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    start.hStdOutput = output;
    start.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  }
  std::string command = std::string("\"") + argv[1] + "\"";
  PROCESS_INFORMATION started{};
  // NOLINTNEXTLINE(readability-implicit-bool-conversion): Windows' BOOL
  if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &start,
                      &started)) {
    std::fprintf(stderr, "console_launcher: cannot start %s\n", argv[1]);
    return 1;
  }
  WaitForSingleObject(started.hProcess, INFINITE);
  DWORD status = 1;
  GetExitCodeProcess(started.hProcess, &status);
  CloseHandle(started.hThread);
  CloseHandle(started.hProcess);
  if (output != INVALID_HANDLE_VALUE) {
    CloseHandle(output);
  }
  return static_cast<int>(status);
}
