// Memory a canvas keeps its pixels in, and who lends it: the program itself, or a window whose
// display shows straight from it, so that the picture is held once.
#pragma once

#include <SDL3/SDL.h>

#include <functional>
#include <memory>
#include <vector>

namespace sunmirrors {

class PixelBlock {
 public:
  PixelBlock() = default;
  PixelBlock(const PixelBlock&) = delete;
  PixelBlock& operator=(const PixelBlock&) = delete;
  PixelBlock(PixelBlock&&) = delete;
  PixelBlock& operator=(PixelBlock&&) = delete;
  virtual ~PixelBlock() = default;
  virtual Uint32* Data() = 0;
  // Whether every pixel already shows black, so that nothing need be written before drawing.
  virtual bool ShowsBlack() const { return false; }
};

// Lends a block of `height` rows of `stride` 32-bit pixels; null when it has none to lend.
using PixelLender = std::function<std::unique_ptr<PixelBlock>(int stride, int height)>;

// The program's own memory.
class HeapBlock final : public PixelBlock {
 public:
  HeapBlock(int stride, int height)
      : pixels_(static_cast<std::size_t>(stride) * static_cast<std::size_t>(height)) {}
  Uint32* Data() override { return pixels_.data(); }

 private:
  std::vector<Uint32> pixels_;
};

}  // namespace sunmirrors
