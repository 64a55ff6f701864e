#include "tests/xserver/terminal_child.h"

#include <poll.h>
#include <pty.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <stdexcept>

namespace sunmirrors::testing_x {

TerminalChild::TerminalChild(const std::string& path, const std::vector<std::string>& args,
                             const std::vector<EnvChange>& env) {
  std::vector<std::string> argv_text{path};
  argv_text.insert(argv_text.end(), args.begin(), args.end());
  std::vector<char*> argv;
  argv.reserve(argv_text.size() + 1);
  for (std::string& a : argv_text) {
    argv.push_back(a.data());
  }
  argv.push_back(nullptr);
  pid_ = forkpty(&terminal_, nullptr, nullptr, nullptr);
  if (pid_ < 0) {
    throw std::runtime_error("cannot start a program on a terminal of its own");
  }
  if (pid_ == 0) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // As a user's shell starts it, whatever the test inherited (a background job ignores SIGINT):
    // the terminal's Ctrl+C is what the test is about.
    for (const int signal : {SIGINT, SIGQUIT, SIGTSTP}) {
      std::signal(signal, SIG_DFL);
    }
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    for (const auto& [key, value] : env) {
      if (value) {
        setenv(key.c_str(), value->c_str(), 1);
      } else {
        unsetenv(key.c_str());
      }
    }
    execv(path.c_str(), argv.data());
    _exit(127);
  }
  // Read all the while: a terminal nobody reads stops the program once its buffer is full.
  reader_ = std::thread([this] { Read(); });
}

TerminalChild::~TerminalChild() {
  if (!WaitForExit(std::chrono::milliseconds(0))) {
    kill(pid_, SIGKILL);
    WaitForExit(std::chrono::seconds(5));
  }
  close(terminal_);  // ends the reader, if the terminal was still open
  reader_.join();
}

void TerminalChild::Read() {
  char buffer[4096];
  for (;;) {
    pollfd wanted{terminal_, POLLIN, 0};
    if (poll(&wanted, 1, 100) < 0) {
      return;
    }
    if ((wanted.revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL)) == 0) {
      continue;
    }
    const ssize_t got = read(terminal_, buffer, sizeof buffer);
    if (got <= 0) {
      return;  // the last of its processes closed the terminal
    }
    const std::lock_guard<std::mutex> lock(mutex_);
    output_.append(buffer, static_cast<std::size_t>(got));
  }
}

void TerminalChild::Type(const std::string& bytes) const {
  if (write(terminal_, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
    throw std::runtime_error("cannot type on the program's terminal");
  }
}

std::optional<int> TerminalChild::WaitForExit(std::chrono::milliseconds timeout) {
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
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return status_;
}

std::string TerminalChild::Output() const {
  const std::lock_guard<std::mutex> lock(mutex_);
  return output_;
}

}  // namespace sunmirrors::testing_x
