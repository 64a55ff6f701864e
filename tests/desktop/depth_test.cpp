// X servers of other depths. At depth 30 (ten bits a colour) the window shows the canvas's picture
// with each colour's bits repeated to ten, through shared memory and without it; a depth whose
// pixels the window cannot be given is refused at the start, in one line.
#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/desktop/desktop_support.h"
#include "tests/xserver/child_process.h"
#include "tests/xserver/replay.h"
#include "tests/xserver/x_client.h"
#include "tests/xserver/xvfb.h"

namespace sunmirrors::testing_x {
namespace {

constexpr int Width = 640;
constexpr int Height = 480;

struct Drawn {
  const char* name;
  int depth;
  std::vector<std::string> options;  // the server's
  int bits;                          // a colour's on its screen
  int half;                          // what the palette's 127 is there
  int full;                          // and its 255
};

void PrintTo(const Drawn& c, std::ostream* out) {
  *out << c.name;
}

// An 8-bit value's bits repeated from the top down to fill `bits` (8 to 16).
int Repeated(int value, int bits) {
  return value << (bits - 8) | value >> (16 - bits);
}

ChannelImage Widened(const Image& image, int bits) {
  ChannelImage widened{image.width, image.height, {}};
  widened.pixels.reserve(image.pixels.size());
  for (const Colour c : image.pixels) {
    widened.pixels.push_back(
        {Repeated(RedOf(c), bits), Repeated(GreenOf(c), bits), Repeated(BlueOf(c), bits)});
  }
  return widened;
}

bool Holds(const ChannelImage& image, const Channels& colour) {
  return std::find(image.pixels.begin(), image.pixels.end(), colour) != image.pixels.end();
}

// A grey between black and white: the message's smoothed edges.
bool HoldsGrey(const ChannelImage& image, int full) {
  return std::any_of(image.pixels.begin(), image.pixels.end(), [&](const Channels& c) {
    return c.red == c.green && c.green == c.blue && c.red > 0 && c.red < full;
  });
}

class DrawnDepth : public testing::TestWithParam<Drawn> {};

// Every pixel, the message's greys among them, and the palette's values exactly: SDL's own
// conversion to ten bits would show 127 as 511.
TEST_P(DrawnDepth, ShowsTheCanvasWithEachColourWidenedToTheScreensBits) {
  const Drawn& c = GetParam();
  Xvfb xvfb(Width, Height, c.options, c.depth);
  XClient x(xvfb.Display());
  x.MoveTo(ParkX, ParkY);
  x.Sync();
  ChildProcess program(SUNMIRRORS_PROGRAM, {}, ProgramOnX(xvfb.Display()));
  ASSERT_TRUE(x.WaitForWindow(program.Pid(), seconds(10)).has_value()) << program.Stderr();
  const ChannelImage black{Width, Height,
                           std::vector<Channels>(static_cast<std::size_t>(Width) * Height)};
  ASSERT_EQ(x.WaitForScreenChannels([&](const ChannelImage& s) { return s == black; }, seconds(10)),
            black)
      << "never black before the first move; " << program.Stderr();

  const std::vector<Step> moves{Move{60, 400}, Move{580, 90}, Move{200, 60}};
  SendMoves(x, 0, 0, moves);
  const ChannelImage expected = Widened(Replay(Width, Height, moves), c.bits);
  const ChannelImage shown =
      x.WaitForScreenChannels([&](const ChannelImage& s) { return s == expected; }, seconds(10));
  EXPECT_EQ(shown, expected) << Difference(shown, expected) << "; " << program.Stderr();
  EXPECT_TRUE(Holds(shown, {c.full, 0, 0})) << "no red ring";
  EXPECT_TRUE(Holds(shown, {0, c.half, 0})) << "no green ray";
  EXPECT_TRUE(HoldsGrey(shown, c.full)) << "no grey of the message";

  x.TapKey(XK_Escape);
  x.Sync();
  ExpectEnds(program, 0, Budget(5000), c.name);
}

INSTANTIATE_TEST_SUITE_P(
    Xvfb, DrawnDepth,
    testing::Values(
        Drawn{"Depth24", 24, {}, 8, 127, 255}, Drawn{"Depth30", 30, {}, 10, 509, 1023},
        Drawn{"Depth30WithoutSharedMemory", 30, {"-extension", "MIT-SHM"}, 10, 509, 1023}),
    [](const auto& info) { return std::string(info.param.name); });

// Colour-map indices (8) and 16 bits a pixel: neither a layout the window converts to nor one
// that keeps every colour of the canvas.
class UnshownDepth : public testing::TestWithParam<int> {};

TEST_P(UnshownDepth, IsRefusedInOneLineBeforeTheWindowShows) {
  const int depth = GetParam();
  Xvfb xvfb(Width, Height, {}, depth);
  ChildProcess program(SUNMIRRORS_PROGRAM, {}, ProgramOnX(xvfb.Display()));
  ExpectEnds(program, 1, Budget(5000), "depth " + std::to_string(depth));
  const std::string said = program.Stderr();
  EXPECT_EQ(Lines(said), 1) << said;
  const std::string expected =
      "sunmirrors: the display's depth " + std::to_string(depth) + " cannot be shown: ";
  EXPECT_EQ(said.rfind(expected, 0), 0U) << said;
}

INSTANTIATE_TEST_SUITE_P(Xvfb, UnshownDepth, testing::Values(8, 16),
                         [](const auto& info) { return "Depth" + std::to_string(info.param); });

}  // namespace
}  // namespace sunmirrors::testing_x
