#include "window/platform/windows/dib_canvas.h"

#include <memory>

namespace sunmirrors {
namespace {

// A DIB section's pixels; the section goes with the block, out of the memory context first.
class DibBlock final : public PixelBlock {
 public:
  DibBlock(HDC memory, HGDIOBJ unselected, HBITMAP section, Uint32* bits)
      : memory_(memory), unselected_(unselected), section_(section), bits_(bits) {}
  ~DibBlock() override {
    if (GetCurrentObject(memory_, OBJ_BITMAP) == section_) {
      SelectObject(memory_, unselected_);
    }
    DeleteObject(section_);
  }
  DibBlock(const DibBlock&) = delete;
  DibBlock& operator=(const DibBlock&) = delete;
  DibBlock(DibBlock&&) = delete;
  DibBlock& operator=(DibBlock&&) = delete;

  Uint32* Data() override { return bits_; }
  // A new section is all zeros, which GDI shows black: it ignores the top byte.
  bool ShowsBlack() const override { return true; }

 private:
  HDC memory_;
  HGDIOBJ unselected_;
  HBITMAP section_;
  Uint32* bits_;
};

}  // namespace

DibCanvas::DibCanvas() : memory_(CreateCompatibleDC(nullptr)) {}

DibCanvas::~DibCanvas() {
  if (unselected_ != nullptr) {
    SelectObject(memory_, unselected_);
  }
  DeleteDC(memory_);
}

PixelLender DibCanvas::Lender() {
  return [this](int stride, int height) { return Lend(stride, height); };
}

std::unique_ptr<PixelBlock> DibCanvas::Lend(int stride, int height) {
  if (memory_ == nullptr || stride <= 0 || height <= 0) {
    return nullptr;
  }
  // Top-down rows of 32-bit blue, green, red and a byte GDI leaves alone: the canvas's ARGB.
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = stride;
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP section = CreateDIBSection(memory_, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (section == nullptr || bits == nullptr) {
    return nullptr;
  }
  // The canvas lets go of its last block only once it holds the new one.
  HGDIOBJ before = SelectObject(memory_, section);
  if (unselected_ == nullptr) {
    unselected_ = before;
  }
  bits_ = bits;
  return std::make_unique<DibBlock>(memory_, unselected_, section, static_cast<Uint32*>(bits));
}

bool DibCanvas::Lent(const SDL_Surface& canvas) const {
  return bits_ != nullptr && canvas.pixels == bits_;
}

void DibCanvas::Present(HDC window, const std::vector<SDL_Rect>& rects) const {
  for (const SDL_Rect& r : rects) {
    BitBlt(window, r.x, r.y, r.w, r.h, memory_, r.x, r.y, SRCCOPY);
  }
}

}  // namespace sunmirrors
