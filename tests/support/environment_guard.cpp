// Preloaded into the program by a test: aborts it when the environment is changed while a second
// thread runs, which may be reading it (getenv is not safe against a concurrent setenv).
#include <dirent.h>
#include <dlfcn.h>
#include <unistd.h>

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

void Refuse(const char* call) {
  if (OtherThreadsRun()) {
    constexpr char Said[] = "environment_guard: the environment changed while threads ran: ";
    (void)!write(STDERR_FILENO, Said, sizeof Said - 1);
    for (const char* c = call; *c != '\0'; ++c) {
      (void)!write(STDERR_FILENO, c, 1);
    }
    (void)!write(STDERR_FILENO, "\n", 1);
    std::abort();
  }
}

template <typename Function>
Function Next(const char* name) {
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" {

int setenv(const char* name, const char* value, int overwrite) {
  Refuse("setenv");
  return Next<int (*)(const char*, const char*, int)>("setenv")(name, value, overwrite);
}

int unsetenv(const char* name) {
  Refuse("unsetenv");
  return Next<int (*)(const char*)>("unsetenv")(name);
}

int putenv(char* assignment) {
  Refuse("putenv");
  return Next<int (*)(char*)>("putenv")(assignment);
}

}  // extern "C"
