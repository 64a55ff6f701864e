// A window manager of the test's own: openbox with Debian's default configuration.
#pragma once

#include <memory>
#include <string>

#include "tests/xserver/child_process.h"
#include "tests/xserver/temp_dir.h"

namespace sunmirrors::testing_x {

class Openbox {
 public:
  enum class Start { Ready, AtOnce };
  // Ready: waits until openbox manages the display: its _NET_SUPPORTING_WM_CHECK window is up and
  // it has framed a window. Throws std::runtime_error, with its messages, if it never does.
  // AtOnce: returns as soon as it is started, and maps nothing of its own.
  explicit Openbox(const std::string& display, Start start = Start::Ready);
  ~Openbox();
  Openbox(const Openbox&) = delete;
  Openbox& operator=(const Openbox&) = delete;
  Openbox(Openbox&&) = delete;
  Openbox& operator=(Openbox&&) = delete;

  std::string Messages() const { return process_->Stderr(); }

 private:
  // No user's configuration: the files in /etc/xdg/openbox only.
  TempDir home_{"sunmirrors-openbox"};
  std::unique_ptr<ChildProcess> process_;
};

}  // namespace sunmirrors::testing_x
