// Preloaded into the program by a test: aborts it when the environment is changed while a second
// thread runs, which may be reading it (getenv is not safe against a concurrent setenv).
#include <dirent.h>
#include <dlfcn.h>
#include <unistd.h>

#include <cstddef>
#include <cstdlib>

namespace {

bool OtherThreadsRun() {
  DIR* tasks = opendir("/proc/self/task");
  if (tasks == nullptr) {
    return false;
  }
  int count = 0;
  while (const dirent* entry = readdir(tasks)) {
    count += entry->d_name[0] != '.' ? 1 : 0;
  }
  closedir(tasks);
  return count > 1;
}

// Straight to the descriptor: nothing that may allocate or lock in a process about to abort.
void Say(const char* text) {
  std::size_t length = 0;
  while (text[length] != '\0') {
    ++length;
  }
  const ssize_t written = write(STDERR_FILENO, text, length);
  static_cast<void>(written);
}

void Refuse(const char* call) {
  if (OtherThreadsRun()) {
    Say("environment_guard: the environment changed while threads ran: ");
    Say(call);
    Say("\n");
    std::abort();
  }
}

template <typename Function>
Function Next(const char* name) {
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" {

// NOLINTNEXTLINE(readability-inconsistent-declaration-parameter-name): the C library's own names
int setenv(const char* name, const char* value, int overwrite) {
  Refuse("setenv");
  return Next<int (*)(const char*, const char*, int)>("setenv")(name, value, overwrite);
}

int unsetenv(const char* name) {
  Refuse("unsetenv");
  return Next<int (*)(const char*)>("unsetenv")(name);
}

// NOLINTNEXTLINE(readability-inconsistent-declaration-parameter-name): as above
int putenv(char* assignment) {
  Refuse("putenv");
  return Next<int (*)(char*)>("putenv")(assignment);
}

}  // extern "C"
