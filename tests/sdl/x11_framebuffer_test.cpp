// The window's picture shared with the X server: a present is copied by the server later, so the
// next frame may be drawn into the same memory only once the copy is made; at depth 30, where the
// canvas is converted into that memory, the next present converts only once the copy is made.
// Another client holds the server meanwhile, so that the copy is surely still to come.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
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
#include <X11/Xutil.h>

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

// A black window at the screen's top left, over the whole screen unless told, of the root's depth
// and visual unless given a visual of that depth, mapped.
Window MapWindow(Display* display, Visual* visual = nullptr, int side = Side) {
  XSetWindowAttributes attributes{};
  attributes.override_redirect = True;
  attributes.background_pixel = 0;
  attributes.border_pixel = 0;
  unsigned long mask = CWOverrideRedirect | CWBackPixel;
  if (visual != nullptr) {
    attributes.colormap = XCreateColormap(display, DefaultRootWindow(display), visual, AllocNone);
    mask |= CWColormap | CWBorderPixel;
  }
  const auto extent = static_cast<unsigned int>(side);
  const Window window =
      XCreateWindow(display, DefaultRootWindow(display), 0, 0, extent, extent, 0, CopyFromParent,
                    InputOutput, visual != nullptr ? visual : CopyFromParent, mask, &attributes);
  XMapWindow(display, window);
  XSync(display, False);
  return window;
}

// With the server held by another client, runs `first`, then `next` in a thread of its own until
// that thread has returned or sleeps (blocked in a call, held in a wait); then lets the server go
// and waits for the thread. Whether `next` had returned while the server was held; nothing if it
// neither returned nor slept.
std::optional<bool> ReturnedWhileHeld(const std::string& display,
                                      const std::function<void()>& first,
                                      const std::function<void()>& next) {
  DisplayPtr holder(XOpenDisplay(display.c_str()));
  if (!holder) {
    return std::nullopt;
  }
  XGrabServer(holder.get());
  XSync(holder.get(), False);
  first();
  std::atomic<pid_t> runner{0};
  std::atomic<bool> returned{false};
  std::thread thread([&] {
    runner = gettid();
    next();
    returned = true;
  });
  const bool settled =
      testing_x::WaitUntil([&] { return returned || (runner != 0 && Sleeping(runner)); });
  const bool early = returned;
  XUngrabServer(holder.get());
  XSync(holder.get(), False);
  thread.join();
  if (!settled) {
    return std::nullopt;
  }
  return early;
}

class SharedPicture : public testing::Test {
 protected:
  void SetUp() override {
    program_.reset(XOpenDisplay(server_.Display().c_str()));
    ASSERT_NE(program_, nullptr);
    window_ = MapWindow(program_.get());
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
  // Either the frame was drawn at once, or the drawing thread is held in the wait.
  const auto settled = ReturnedWhileHeld(
      server_.Display(),
      [&] {
        framebuffer_->Put({{0, 0, Side, Side}});
      },
      [&] {
        framebuffer_->WaitForCopies();
        Fill(*block_, RedPixel);
      });
  ASSERT_TRUE(settled.has_value());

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

namespace sunmirrors {
namespace {

constexpr Uint32 Opaque = 0xFF000000U;
// Green and red as a 30-bit server keeps them, each value's top bits repeated below it.
constexpr testing_x::Channels TenBitGreen{0, 509, 0};
constexpr testing_x::Channels TenBitRed{1023, 0, 0};

struct SurfaceFree {
  void operator()(SDL_Surface* s) const { SDL_DestroySurface(s); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceFree>;

// A canvas of one colour.
SurfacePtr Canvas(int side, Uint32 pixel) {
  SurfacePtr canvas(SDL_CreateSurface(side, side, SDL_PIXELFORMAT_ARGB8888));
  if (canvas) {
    SDL_FillSurfaceRect(canvas.get(), nullptr, Opaque | pixel);
  }
  return canvas;
}

// The window's visual: TrueColor, or DirectColor, which SDL picks where it can.
class ConvertedPicture : public testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    program_.reset(XOpenDisplay(server_.Display().c_str()));
    ASSERT_NE(program_, nullptr);
    XVisualInfo visual{};
    ASSERT_NE(
        XMatchVisualInfo(program_.get(), DefaultScreen(program_.get()), 30, GetParam(), &visual),
        0);
    // Smaller than the screen at first, as the window of a screen that grows later.
    window_ = MapWindow(program_.get(), visual.visual, Side / 2);
    framebuffer_ = X11Framebuffer::For(program_.get(), window_);
    ASSERT_NE(framebuffer_, nullptr) << "Xvfb shares memory";
    ASSERT_TRUE(framebuffer_->Converts());
    ASSERT_FALSE(framebuffer_->Lender()) << "the canvas stays in the program's memory";
  }

  void TearDown() override { framebuffer_.reset(); }

  testing_x::Channels At(int x, int y) { return screen_.ScreenChannels({x, y, 1, 1}).At(0, 0); }

  testing_x::Xvfb server_{Side, Side, {}, 30};
  DisplayPtr program_;
  Window window_ = 0;
  std::unique_ptr<X11Framebuffer> framebuffer_;
  testing_x::XClient screen_{server_.Display()};
};

TEST_P(ConvertedPicture, APresentShowsItsRectanglesAloneWidenedAndAGrownCanvasToo) {
  constexpr int Half = Side / 2;
  const SurfacePtr green = Canvas(Half, GreenPixel);
  ASSERT_TRUE(framebuffer_->PutConverted(*green, {{0, 0, Half, Half}}));
  framebuffer_->WaitForCopies();
  EXPECT_EQ(At(Half / 4, Half / 2), TenBitGreen);
  const SurfacePtr red = Canvas(Half, RedPixel);
  ASSERT_TRUE(framebuffer_->PutConverted(*red, {{0, 0, Half / 2, Half}}));
  framebuffer_->WaitForCopies();
  EXPECT_EQ(At(Half / 4, Half / 2), TenBitRed);
  EXPECT_EQ(At(3 * Half / 4, Half / 2), TenBitGreen) << "outside the present's rectangles";

  // As on a screen that grows: the window and the canvas past the size the framebuffer began at.
  XResizeWindow(program_.get(), window_, Side, Side);
  XSync(program_.get(), False);
  const SurfacePtr grown = Canvas(Side, RedPixel);
  ASSERT_TRUE(framebuffer_->PutConverted(*grown, {{Half, Half, Half, Half}}));
  framebuffer_->WaitForCopies();
  EXPECT_EQ(At(3 * Side / 4, 3 * Side / 4), TenBitRed) << "the grown canvas's new part";
}

// The canvas is the program's own, so the frame after it may be drawn at once; the memory the
// server copies from is written only once the last copy is made.
TEST_P(ConvertedPicture, TheNextPresentConvertsOnlyOnceThePresentBeforeItIsCopied) {
  const SurfacePtr canvas = Canvas(Side / 2, GreenPixel);
  const auto early = ReturnedWhileHeld(
      server_.Display(),
      [&] {
        EXPECT_TRUE(framebuffer_->PutConverted(*canvas, {{0, 0, Side / 2, Side / 2}}));
      },
      [&] {
        SDL_FillSurfaceRect(canvas.get(), nullptr, Opaque | RedPixel);
        EXPECT_TRUE(framebuffer_->PutConverted(*canvas, {{0, 0, Side / 2, Side / 2}}));
      });
  ASSERT_TRUE(early.has_value());
  EXPECT_FALSE(*early) << "the next present wrote the memory while the server had still to copy";
  framebuffer_->WaitForCopies();
  EXPECT_EQ(At(Side / 4, Side / 4), TenBitRed) << "and the next present shows it";
}

INSTANTIATE_TEST_SUITE_P(Depth30, ConvertedPicture, testing::Values(TrueColor, DirectColor),
                         [](const auto& info) {
                           return std::string(info.param == TrueColor ? "TrueColor"
                                                                      : "DirectColor");
                         });

}  // namespace
}  // namespace sunmirrors
