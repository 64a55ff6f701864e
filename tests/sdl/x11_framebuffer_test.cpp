// The window's picture shared with the X server: a present is copied by the server later, so the
// next frame may be drawn into the same memory only once the copy is made. Another client holds
// the server meanwhile, so that the copy is surely still to come.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "field/palette.h"
#include "tests/xserver/wait_until.h"
#include "tests/xserver/x_client.h"
#include "tests/xserver/xvfb.h"
#include "window/platform/x11/x11_framebuffer.h"

// Last: its macros (None, Bool) would rename gtest's own.
#include <X11/Xlib.h>

namespace sunmirrors {
namespace {

constexpr int Side = 64;
constexpr Uint32 GreenPixel = 0x007F00U;  // as the server keeps Green
constexpr Uint32 RedPixel = 0xFF0000U;

void Fill(PixelBlock& block, Uint32 pixel) {
  std::fill_n(block.Data(), Side * Side, pixel);
}

// Whether the thread sleeps: blocked in a call, not merely waiting for a processor.
bool Sleeping(pid_t thread) {
  std::ifstream stat("/proc/self/task/" + std::to_string(thread) + "/stat");
  std::string line;
  std::getline(stat, line);
  const auto name_end = line.rfind(')');
  return name_end != std::string::npos && line.size() > name_end + 2 && line[name_end + 2] == 'S';
}

struct DisplayClose {
  void operator()(Display* d) const { XCloseDisplay(d); }
};
using DisplayPtr = std::unique_ptr<Display, DisplayClose>;

class SharedPicture : public testing::Test {
 protected:
  void SetUp() override {
    program_.reset(XOpenDisplay(server_.Display().c_str()));
    ASSERT_NE(program_, nullptr);
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    attributes.background_pixel = BlackPixel(program_.get(), DefaultScreen(program_.get()));
    window_ = XCreateWindow(program_.get(), DefaultRootWindow(program_.get()), 0, 0, Side, Side, 0,
                            CopyFromParent, InputOutput, CopyFromParent,
                            CWOverrideRedirect | CWBackPixel, &attributes);
    XMapWindow(program_.get(), window_);
    XSync(program_.get(), False);
    framebuffer_ = X11Framebuffer::For(program_.get(), window_);
    ASSERT_NE(framebuffer_, nullptr) << "Xvfb shares memory";
    block_ = framebuffer_->Lender()(Side, Side);
    ASSERT_NE(block_, nullptr);
    ASSERT_TRUE(framebuffer_->Shows(block_->Data()));
  }

  void TearDown() override {
    block_.reset();
    framebuffer_.reset();
  }

  testing_x::Xvfb server_{Side, Side};
  DisplayPtr program_;
  Window window_ = 0;
  std::unique_ptr<X11Framebuffer> framebuffer_;
  std::unique_ptr<PixelBlock> block_;
};

TEST_F(SharedPicture, TheNextFrameIsDrawnOnlyOnceThePresentBeforeItIsCopied) {
  Fill(*block_, GreenPixel);
  DisplayPtr holder(XOpenDisplay(server_.Display().c_str()));
  ASSERT_NE(holder, nullptr);
  XGrabServer(holder.get());
  XSync(holder.get(), False);
  framebuffer_->Put({{0, 0, Side, Side}});

  std::atomic<pid_t> drawer{0};
  std::atomic<bool> drawn{false};
  std::thread next_frame([&] {
    drawer = gettid();
    framebuffer_->WaitForCopies();
    Fill(*block_, RedPixel);
    drawn = true;
  });
  // Either the frame was drawn at once, or the drawing thread is held in the wait.
  const bool settled =
      testing_x::WaitUntil([&] { return drawn || (drawer != 0 && Sleeping(drawer)); });
  XUngrabServer(holder.get());
  XSync(holder.get(), False);
  next_frame.join();
  ASSERT_TRUE(settled);

  testing_x::XClient screen(server_.Display());
  EXPECT_EQ(screen.PixelAt(Side / 2, Side / 2), Green) << "the present showed the next frame";
  framebuffer_->Put({{0, 0, Side, Side}});
  framebuffer_->WaitForCopies();
  EXPECT_EQ(screen.PixelAt(Side / 2, Side / 2), Red) << "and the next present shows it";
}

TEST_F(SharedPicture, WaitingReturnsAtOnceWithNothingToCopyAndAfterSeveralPresents) {
  framebuffer_->WaitForCopies();
  Fill(*block_, GreenPixel);
  framebuffer_->Put({{0, 0, Side / 2, Side}});
  framebuffer_->Put({{Side / 2, 0, Side / 2, Side}});
  framebuffer_->WaitForCopies();
  framebuffer_->WaitForCopies();
  testing_x::XClient screen(server_.Display());
  EXPECT_EQ(screen.PixelAt(Side / 4, Side / 2), Green);
  EXPECT_EQ(screen.PixelAt(3 * Side / 4, Side / 2), Green);
}

}  // namespace
}  // namespace sunmirrors
