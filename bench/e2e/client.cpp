#include "bench/e2e/client.h"

#include <sys/wait.h>
#include <unistd.h>
#include <csignal>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace sunmirrors::bench {
namespace {

// A new file for the child's output; returns its descriptor and sets its path.
int OutputFile(std::string& path) {
  char name[] = "/tmp/sunmirrors-bench-XXXXXX";
  const int fd = mkstemp(name);
  if (fd < 0) {
    throw std::runtime_error("cannot make a file for a client's output");
  }
  path = name;
  return fd;
}

std::string Contents(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

Client::Client(const std::string& path, const std::string& display,
               const std::vector<std::pair<std::string, std::string>>& env) {
  const int out = OutputFile(stdout_path_);
  const int err = OutputFile(stderr_path_);
  std::string program = path;
  char* argv[] = {program.data(), nullptr};
  pid_ = fork();
  if (pid_ < 0) {
    throw std::runtime_error("cannot fork");
  }
  if (pid_ == 0) {
    setenv("DISPLAY", display.c_str(), 1);
    for (const auto& [key, value] : env) {
      setenv(key.c_str(), value.c_str(), 1);
    }
    dup2(out, STDOUT_FILENO);
    dup2(err, STDERR_FILENO);
    execv(program.c_str(), argv);
    _exit(127);
  }
  close(out);
  close(err);
}

Client::~Client() {
  if (Running()) {
    kill(pid_, SIGKILL);
    WaitForExit(std::chrono::seconds(5));
  }
  unlink(stdout_path_.c_str());
  unlink(stderr_path_.c_str());
}

bool Client::WaitForExit(std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!status_) {
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      status_ = status;
      break;
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return status_.has_value();
}

bool Client::Running() {
  return !WaitForExit(std::chrono::milliseconds(0));
}

void Client::Signal(int signal) const {
  kill(pid_, signal);
}

long CpuTicksOf(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  const std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  const std::size_t name_end = text.rfind(')');
  if (name_end == std::string::npos) {
    return -1;
  }
  // The fields after the command name, which is in parentheses and may hold spaces: utime is the
  // 14th field of the line and stime the 15th.
  std::istringstream fields(text.substr(name_end + 2));
  std::string field;
  long ticks = 0;
  for (int i = 3; i <= 15 && fields >> field; ++i) {
    if (i >= 14) {
      ticks += std::stol(field);
    }
  }
  return ticks;
}

long Client::StatusKb(const std::string& field) const {
  std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
  const std::string key = field + ":";
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(key, 0) == 0) {
      return std::stol(line.substr(key.size()));
    }
  }
  return -1;
}

std::string Client::Stdout() const {
  return Contents(stdout_path_);
}

std::string Client::Stderr() const {
  return Contents(stderr_path_);
}

}  // namespace sunmirrors::bench
