// X servers of other depths. At depth 30 (ten bits a colour) the window shows the canvas's picture
// with each colour's bits repeated to ten, through shared memory and without it; at depth 16 with
// each colour's top bits; a depth whose pixels the window cannot be given is refused at the
// start, in one line.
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
  Channels bits;                     // each colour's on its screen
};

void PrintTo(const Drawn& c, std::ostream* out) {
  *out << c.name;
}

// An 8-bit value on a screen of `bits` a colour: its top bits where there are fewer, as SDL's copy
// keeps them; its bits repeated from the top down where there are more (up to 16).
int Fitted(int value, int bits) {
  return bits < 8 ? value >> (8 - bits) : value << (bits - 8) | value >> (16 - bits);
}

Channels Fitted(Colour c, const Channels& bits) {
  return {Fitted(RedOf(c), bits.red), Fitted(GreenOf(c), bits.green), Fitted(BlueOf(c), bits.blue)};
}

ChannelImage Fitted(const Image& image, const Channels& bits) {
  ChannelImage fitted{image.width, image.height, {}};
  fitted.pixels.reserve(image.pixels.size());
  for (const Colour c : image.pixels) {
    fitted.pixels.push_back(Fitted(c, bits));
  }
  return fitted;
}

bool Holds(const ChannelImage& image, const Channels& colour) {
  return std::find(image.pixels.begin(), image.pixels.end(), colour) != image.pixels.end();
}

// A grey between black and white, the message's smoothed edges: the field's other colours each
// have a colour at zero.
bool HoldsGrey(const ChannelImage& image, const Channels& white) {
  return std::any_of(image.pixels.begin(), image.pixels.end(), [&](const Channels& c) {
    return c.red > 0 && c.green > 0 && c.blue > 0 && c != white;
  });
}

class DrawnDepth : public testing::TestWithParam<Drawn> {};

// Every pixel, the message's greys among them, and the palette's values exactly: SDL's own
// conversion to ten bits would show 127 as 511.
TEST_P(DrawnDepth, ShowsTheCanvasWithEachColourFittedToTheScreensBits) {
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
  const ChannelImage expected = Fitted(Replay(Width, Height, moves), c.bits);
  const ChannelImage shown =
      x.WaitForScreenChannels([&](const ChannelImage& s) { return s == expected; }, seconds(10));
  EXPECT_EQ(shown, expected) << Difference(shown, expected) << "; " << program.Stderr();
  EXPECT_TRUE(Holds(shown, Fitted(Rgb(255, 0, 0), c.bits))) << "no red ring";
  EXPECT_TRUE(Holds(shown, Fitted(Rgb(0, 127, 0), c.bits))) << "no green ray";
  EXPECT_TRUE(HoldsGrey(shown, Fitted(Rgb(255, 255, 255), c.bits))) << "no grey of the message";

  x.TapKey(XK_Escape);
  x.Sync();
  ExpectEnds(program, 0, Budget(5000), c.name);
}

INSTANTIATE_TEST_SUITE_P(
    Xvfb, DrawnDepth,
    testing::Values(Drawn{"Depth24", 24, {}, {8, 8, 8}}, Drawn{"Depth16", 16, {}, {5, 6, 5}},
                    Drawn{"Depth30", 30, {}, {10, 10, 10}},
                    Drawn{
                        "Depth30WithoutSharedMemory", 30, {"-extension", "MIT-SHM"}, {10, 10, 10}}),
    [](const auto& info) { return std::string(info.param.name); });

// Colour-map indices: no layout the window can be given.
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

INSTANTIATE_TEST_SUITE_P(Xvfb, UnshownDepth, testing::Values(8),
                         [](const auto& info) { return "Depth" + std::to_string(info.param); });

}  // namespace
}  // namespace sunmirrors::testing_x
