#include "window/platform/x11/x11_probe.h"

#include <X11/Xlib.h>
#include <sys/mman.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <string>

#include "window/platform/printable.h"

namespace sunmirrors {
namespace {

// What was written to stderr while it lived.
class StderrCapture {
 public:
  StderrCapture() : file_(memfd_create("sunmirrors-stderr", MFD_CLOEXEC)) {
    if (file_ < 0) {
      return;
    }
    std::fflush(stderr);
    saved_ = dup(STDERR_FILENO);
    if (saved_ < 0 || dup2(file_, STDERR_FILENO) < 0) {
      Restore();
    }
  }
  ~StderrCapture() {
    Restore();
    if (file_ >= 0) {
      close(file_);
    }
  }
  StderrCapture(const StderrCapture&) = delete;
  StderrCapture& operator=(const StderrCapture&) = delete;
  StderrCapture(StderrCapture&&) = delete;
  StderrCapture& operator=(StderrCapture&&) = delete;

  // Ends the capture and gives what was written.
  std::string Take() {
    Restore();
    std::string text;
    if (file_ < 0 || lseek(file_, 0, SEEK_SET) != 0) {
      return text;
    }
    std::array<char, 1024> chunk{};
    for (ssize_t got = 0;
         (got = read(file_, chunk.data(), chunk.size())) > 0 && text.size() < 4096;) {
      text.append(chunk.data(), static_cast<std::size_t>(got));
    }
    return text;
  }

 private:
  void Restore() {
    if (saved_ >= 0) {
      std::fflush(stderr);
      dup2(saved_, STDERR_FILENO);
      close(saved_);
      saved_ = -1;
    }
  }
  int file_;
  int saved_ = -1;
};

// The server's reason comes as lines; one message has them joined.
std::string OneLine(const std::string& text) {
  std::string joined;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) {
      end = text.size();
    }
    const std::string line = Printable(std::string_view(text).substr(start, end - start));
    if (!line.empty()) {
      joined += joined.empty() ? line : "; " + line;
    }
    start = end + 1;
  }
  return joined;
}

}  // namespace

X11Answer AskX11() {
  StderrCapture capture;
  Display* display = XOpenDisplay(nullptr);
  const std::string said = capture.Take();
  if (display != nullptr) {
    X11Answer answer;
    // The window takes the screen's own visual: colour-map indices are no picture of the canvas,
    // and SDL would not open such a display in one piece.
    const int kind = DefaultVisual(display, DefaultScreen(display))->c_class;
    if (kind != TrueColor && kind != DirectColor) {
      answer.unshown = "the display's depth " +
                       std::to_string(DefaultDepth(display, DefaultScreen(display))) +
                       " cannot be shown: its pixels are colour-map indices";
    }
    XCloseDisplay(display);
    // Warnings on a connection that works are the user's to see, as they would be without this.
    std::fputs(said.c_str(), stderr);
    return answer;
  }
  const std::string reason = OneLine(said);
  return {reason.empty() ? "no X server takes connections there"
                         : "the X server refused the connection: " + reason,
          {}};
}

}  // namespace sunmirrors
