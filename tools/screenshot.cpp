// Makes the README's picture: the program under Xvfb at 1280 x 720 after a few pointer moves,
// read back from the X server and written as a PNG.
#include <zlib.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "tests/xserver/child_process.h"
#include "tests/xserver/x_client.h"
#include "tests/xserver/xvfb.h"

namespace sunmirrors::testing_x {
namespace {

// PNG stores numbers with the highest byte first: 1280 (0x500) is written as 00 00 05 00.
void PutBigEndian(std::string& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) {
    out.push_back(static_cast<char>((value >> static_cast<unsigned>(shift)) & 0xFFU));
  }
}

// The length counts the data alone, while the checksum covers the four type letters and the data.
void Chunk(std::string& png, const char* type, const std::string& data) {
  PutBigEndian(png, static_cast<std::uint32_t>(data.size()));
  const std::string body = std::string(type, 4) + data;
  png += body;
  PutBigEndian(png, static_cast<std::uint32_t>(
                        crc32(0, reinterpret_cast<const Bytef*>(body.data()), body.size())));
}

// Each row is one filter byte and three bytes a pixel, so a 1280 x 720 picture makes 3841 * 720 =
// 2765520 bytes before compression.
void WritePng(const Image& image, const std::string& path) {
  std::string rows;
  for (int y = 0; y < image.height; ++y) {
    rows.push_back('\0');  // no filter
    for (int x = 0; x < image.width; ++x) {
      const Colour c = image.At(x, y);
      rows.push_back(static_cast<char>(RedOf(c)));
      rows.push_back(static_cast<char>(GreenOf(c)));
      rows.push_back(static_cast<char>(BlueOf(c)));
    }
  }
  // The upper bound for this input, so the output always fits; compress2 then replaces it with the
  // real length, to which the string is cut.
  uLongf packed_size = compressBound(rows.size());
  std::string packed(packed_size, '\0');
  if (compress2(reinterpret_cast<Bytef*>(packed.data()), &packed_size,
                reinterpret_cast<const Bytef*>(rows.data()), rows.size(), 9) != Z_OK) {
    throw std::runtime_error("cannot compress the picture");
  }
  packed.resize(packed_size);

  std::string header;
  PutBigEndian(header, static_cast<std::uint32_t>(image.width));
  PutBigEndian(header, static_cast<std::uint32_t>(image.height));
  // The length is given because the bytes include zeros, which would end a plain C string.
  header += std::string("\x08\x02\x00\x00\x00", 5);  // 8-bit RGB, no interlace
  std::string png = "\x89PNG\r\n\x1a\n";
  Chunk(png, "IHDR", header);
  Chunk(png, "IDAT", packed);
  Chunk(png, "IEND", "");
  std::ofstream(path, std::ios::binary) << png;
}

int Run(const std::string& path) {
  Xvfb xvfb(1280, 720);
  XClient x(xvfb.Display());
  // Must come before the program starts, or SDL would find the atom missing.
  x.InternAtom("_MOTIF_WM_HINTS");
  x.MoveTo(100, 600);
  x.Sync();
  // Declared last, so it is destroyed first, then the client connection and finally the server
  // both of them use.
  ChildProcess program(SUNMIRRORS_PROGRAM, {}, {{"DISPLAY", xvfb.Display()}});
  if (!x.WaitForWindow(program.Pid(), std::chrono::seconds(10))) {
    throw std::runtime_error("the window never appeared: " + program.Stderr());
  }
  // A short sweep of the sun across the sky, ending up and to the right of the target.
  for (const auto& [px, py] : std::vector<std::pair<int, int>>{
           {240, 260}, {380, 170}, {520, 120}, {660, 110}, {800, 130}, {930, 150}}) {
    // Each move is sent and followed by a pause, so the program can handle six separate moves over
    // about 360 ms instead of one jump.
    x.MoveTo(px, py);
    x.Sync();
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
  }
  // Leaves time for the last move to be drawn before the screen is read.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  WritePng(x.Screen(), path);
  return 0;
}

}  // namespace
}  // namespace sunmirrors::testing_x

int main(int argc, char** argv) {
  constexpr const char* Usage =
      "usage: screenshot OUTPUT.png (the demo under Xvfb at 1280 x 720 after a few moves)\n";
  const std::string_view first = argc > 1 ? argv[1] : "";
  if (argc == 2 && (first == "--help" || first == "-h")) {
    std::fputs(Usage, stdout);
    return 0;
  }
  // An option it does not know is a mistake, not the name of the file to write.
  if (argc != 2 || first.starts_with('-')) {
    std::fputs(Usage, stderr);
    return 2;
  }
  try {
    return sunmirrors::testing_x::Run(argv[1]);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "screenshot: %s\n", e.what());
    return 1;
  }
}
