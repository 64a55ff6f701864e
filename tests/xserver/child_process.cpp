/*
 * Forks and execs a program, keeps its output in temporary files and reaps it. The constructor
 * starts the child, and from then on only WaitForExit calls waitpid; it stores the wait status in
 * status_, and Running and the destructor ask through it. Stderr and Stdout read the files again
 * at each call, so they also serve while the child is still writing. ExitCode decodes a stored
 * status, and CpuTicksOf reads /proc for a pid.
 */
#include "tests/xserver/child_process.h"

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <csignal>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>

namespace sunmirrors::testing_x {

ChildProcess::ChildProcess(const std::string& path, const std::vector<std::string>& args,
                           const std::vector<EnvChange>& env, bool keep_stdout, ProcessGroup group)
    : group_(group) {
  char name[] = "/tmp/sunmirrors-stderr-XXXXXX";
  const int err = mkstemp(name);
  if (err < 0) {
    throw std::runtime_error("cannot make a file for the child's stderr");
  }
  stderr_path_ = name;
  int out = -1;
  if (keep_stdout) {
    char out_name[] = "/tmp/sunmirrors-stdout-XXXXXX";
    out = mkstemp(out_name);
    if (out < 0) {
      throw std::runtime_error("cannot make a file for the child's stdout");
    }
    stdout_path_ = out_name;
  }
  // argv holds pointers into these strings, so the list must be complete before they are taken and
  // stay alive until execv. The path goes first, as argv[0].
  std::vector<std::string> argv_text{path};
  argv_text.insert(argv_text.end(), args.begin(), args.end());
  std::vector<char*> argv;
  argv.reserve(argv_text.size() + 1);
  for (std::string& a : argv_text) {
    argv.push_back(a.data());
  }
  argv.push_back(nullptr);

  pid_ = fork();
  if (pid_ < 0) {
    throw std::runtime_error("cannot fork");
  }
  if (pid_ == 0) {
    // Dies with the test, however the test ends: no server is left running after it.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (group == ProcessGroup::Own) {
      setpgid(0, 0);
    }
    // Done after the fork, so the test's own environment stays as it was.
    for (const auto& [key, value] : env) {
      if (value) {
        setenv(key.c_str(), value->c_str(), 1);
      } else {
        unsetenv(key.c_str());
      }
    }
    dup2(err, STDERR_FILENO);
    dup2(keep_stdout ? out : open("/dev/null", O_WRONLY), STDOUT_FILENO);
    execv(path.c_str(), argv.data());
    // Reached only when execv fails. _exit leaves alone the exit handlers and stdio buffers the
    // child copied from the test.
    _exit(127);
  }
  if (group == ProcessGroup::Own) {
    setpgid(pid_, pid_);  // in both, so the group exists whichever runs first
  }
  close(err);
  if (out >= 0) {
    close(out);
  }
}

ChildProcess::~ChildProcess() {
  if (Running()) {
    kill(pid_, SIGKILL);
    // Reaps the killed child, so that no zombie stays behind.
    WaitForExit(std::chrono::seconds(5));
  }
  if (group_ == ProcessGroup::Own) {
    // Helpers the child started and left behind.
    kill(-pid_, SIGKILL);
  }
  unlink(stderr_path_.c_str());
  if (!stdout_path_.empty()) {
    unlink(stdout_path_.c_str());
  }
}

// Polls every 2 ms. A timeout of 0 still makes one check, which is how Running uses it. Once
// status_ is set waitpid is not called again: the child can be reaped only once.
std::optional<int> ChildProcess::WaitForExit(std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!status_) {
    int status = 0;
    const pid_t done = waitpid(pid_, &status, WNOHANG);
    if (done == pid_) {
      status_ = status;
      break;
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return status_;
}

bool ChildProcess::Running() {
  return !WaitForExit(std::chrono::milliseconds(0)).has_value();
}

void ChildProcess::Signal(int signal) const {
  kill(pid_, signal);
}

long ChildProcess::StatusKb(const std::string& field) const {
  std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
  const std::string key = field + ":";
  std::string line;
  while (std::getline(status, line)) {
    // The colon keeps a field from matching a longer name. For "VmRSS:  1234 kB", stol skips the
    // blanks and stops at the unit: 1234.
    if (line.rfind(key, 0) == 0) {
      return std::stol(line.substr(key.size()));
    }
  }
  return -1;
}

namespace {

std::string Contents(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

std::string ChildProcess::Stderr() const {
  return Contents(stderr_path_);
}

std::string ChildProcess::Stdout() const {
  return stdout_path_.empty() ? std::string() : Contents(stdout_path_);
}

std::optional<int> ExitCode(int status) {
  if (WIFEXITED(status)) {
    return WEXITSTATUS(status);
  }
  return std::nullopt;
}

long CpuTicksOf(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  const std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  // The last parenthesis, as the name itself may hold one.
  const std::size_t name_end = text.rfind(')');
  if (name_end == std::string::npos) {
    return -1;
  }
  // The fields after the command name, which is in parentheses and may hold spaces: utime is the
  // 14th field of the line and stime the 15th.
  std::istringstream fields(text.substr(name_end + 2));
  std::string field;
  long ticks = 0;
  // Counts from 3, as the pid and the name are cut off: in "12 (a b) S 1" the text starts at S,
  // field 3.
  for (int i = 3; i <= 15 && fields >> field; ++i) {
    if (i >= 14) {
      ticks += std::stol(field);
    }
  }
  return ticks;
}

}  // namespace sunmirrors::testing_x
