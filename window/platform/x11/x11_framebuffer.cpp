#include "window/platform/x11/x11_framebuffer.h"

#include <X11/Xlib-xcb.h>
#include <X11/Xlib.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <bit>
#include <cstdlib>

#include "window/platform/surface/ten_bit_pixels.h"

namespace sunmirrors {
namespace {

// The canvas's own layout, and the one a depth-30 visual keeps.
constexpr unsigned long RedMask = 0xFF0000UL;
constexpr unsigned long GreenMask = 0xFF00UL;
constexpr unsigned long BlueMask = 0xFFUL;
constexpr unsigned long TenBitRedMask = 0x3FF00000UL;
constexpr unsigned long TenBitGreenMask = 0xFFC00UL;
constexpr unsigned long TenBitBlueMask = 0x3FFUL;
constexpr int BitsPerPixel = 32;
// The depth of a window whose pixels have no alpha.
constexpr std::uint8_t OpaqueDepth = 24;
// A put names the image's size in 16 bits.
constexpr int MaxSide = 65535;

enum class Layout { Other, Canvas, TenBit };

bool HasMasks(const Visual& visual, unsigned long red, unsigned long green, unsigned long blue) {
  return visual.red_mask == red && visual.green_mask == green && visual.blue_mask == blue;
}

// Whether the server's pixels of this depth are the canvas's, 32-bit words of xRGB in this
// machine's byte order, or 32-bit words of ten bits a colour. SDL may pick a DirectColor visual
// (at depth 30 on Xvfb it does); its colour map is SDL's business, as it is for SDL's own window
// surface, and SDL fills it with a straight ramp, each value showing as itself.
Layout LayoutOf(xcb_connection_t* connection, const XWindowAttributes& window) {
  const Visual* visual = window.visual;
  if (visual == nullptr || (visual->c_class != TrueColor && visual->c_class != DirectColor)) {
    return Layout::Other;
  }
  Layout layout = Layout::Other;
  if (HasMasks(*visual, RedMask, GreenMask, BlueMask)) {
    layout = Layout::Canvas;
  } else if (HasMasks(*visual, TenBitRedMask, TenBitGreenMask, TenBitBlueMask)) {
    layout = Layout::TenBit;
  }
  if (layout == Layout::Other) {
    return layout;
  }
  const xcb_setup_t* setup = xcb_get_setup(connection);
  const auto native = std::endian::native == std::endian::little ? XCB_IMAGE_ORDER_LSB_FIRST
                                                                 : XCB_IMAGE_ORDER_MSB_FIRST;
  if (setup->image_byte_order != native) {
    return Layout::Other;
  }
  const xcb_format_t* formats = xcb_setup_pixmap_formats(setup);
  const int count = xcb_setup_pixmap_formats_length(setup);
  const bool words = std::any_of(formats, formats + count, [&](const xcb_format_t& format) {
    return format.depth == window.depth && format.bits_per_pixel == BitsPerPixel;
  });
  return words ? layout : Layout::Other;
}

}  // namespace

class X11Framebuffer::SharedBlock final : public PixelBlock {
 public:
  SharedBlock(X11Framebuffer& owner, std::uint32_t segment, void* memory)
      : owner_(owner), segment_(segment), memory_(memory) {}
  ~SharedBlock() override {
    owner_.Forget(segment_);
    // The server copies in request order: every put of this block comes before the detach.
    xcb_shm_detach(owner_.connection_, segment_);
    shmdt(memory_);
  }
  SharedBlock(const SharedBlock&) = delete;
  SharedBlock& operator=(const SharedBlock&) = delete;
  SharedBlock(SharedBlock&&) = delete;
  SharedBlock& operator=(SharedBlock&&) = delete;
  Uint32* Data() override { return static_cast<Uint32*>(memory_); }
  // The system hands out zeroed memory, and a depth-24 server ignores the top byte, which the
  // canvas's opaque black would set: the pages stay untouched until drawn on.
  bool ShowsBlack() const override { return owner_.depth_ == OpaqueDepth; }

 private:
  X11Framebuffer& owner_;
  std::uint32_t segment_;
  void* memory_;
};

std::unique_ptr<X11Framebuffer> X11Framebuffer::For(Display* display, unsigned long window) {
  xcb_connection_t* connection = XGetXCBConnection(display);
  const xcb_query_extension_reply_t* shm = xcb_get_extension_data(connection, &xcb_shm_id);
  if (shm == nullptr || shm->present == 0) {
    return nullptr;
  }
  XWindowAttributes attributes{};
  if (XGetWindowAttributes(display, window, &attributes) == 0) {
    return nullptr;
  }
  const Layout layout = LayoutOf(connection, attributes);
  if (layout == Layout::Other) {
    return nullptr;
  }
  auto framebuffer = std::unique_ptr<X11Framebuffer>(
      new X11Framebuffer(connection, static_cast<std::uint32_t>(window),
                         static_cast<std::uint8_t>(attributes.depth), layout == Layout::TenBit));
  // A server that cannot attach the memory is given up on now, while SDL's window surface can
  // still be checked instead, rather than at every frame.
  if (framebuffer->converts_ && !framebuffer->HoldConverted(attributes.width, attributes.height)) {
    return nullptr;
  }
  return framebuffer;
}

X11Framebuffer::X11Framebuffer(xcb_connection_t* connection, std::uint32_t window,
                               std::uint8_t depth, bool converts)
    : connection_(connection),
      window_(window),
      gc_(xcb_generate_id(connection)),
      depth_(depth),
      converts_(converts) {
  const std::uint32_t no_exposures = 0;
  xcb_create_gc(connection_, gc_, window_, XCB_GC_GRAPHICS_EXPOSURES, &no_exposures);
}

X11Framebuffer::~X11Framebuffer() {
  if (copies_) {
    xcb_discard_reply(connection_, *copies_);
  }
  converted_.reset();  // its detach goes with the flush
  xcb_free_gc(connection_, gc_);
  xcb_flush(connection_);
}

PixelLender X11Framebuffer::Lender() {
  if (converts_) {
    return {};
  }
  return [this](int stride, int height) { return Lend(stride, height); };
}

std::unique_ptr<PixelBlock> X11Framebuffer::Lend(int stride, int height) {
  if (stride <= 0 || height <= 0 || stride > MaxSide || height > MaxSide) {
    return nullptr;
  }
  const std::size_t bytes =
      static_cast<std::size_t>(stride) * static_cast<std::size_t>(height) * sizeof(Uint32);
  const int id = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
  if (id < 0) {
    return nullptr;
  }
  void* memory = shmat(id, nullptr, 0);
  const std::uint32_t segment = xcb_generate_id(connection_);
  xcb_generic_error_t* refused = nullptr;
  if (memory != reinterpret_cast<void*>(-1)) {  // NOLINT(performance-no-int-to-ptr): shmat's
    refused = xcb_request_check(connection_,
                                xcb_shm_attach_checked(connection_, segment, id, /*read_only=*/1));
  }
  // Marked for removal at once: the system frees it when the program and the server let go,
  // however the program ends.
  shmctl(id, IPC_RMID, nullptr);
  if (memory == reinterpret_cast<void*>(-1)) {  // NOLINT(performance-no-int-to-ptr)
    return nullptr;
  }
  if (refused != nullptr) {
    std::free(refused);  // NOLINT(cppcoreguidelines-no-malloc): xcb's reply
    shmdt(memory);
    return nullptr;
  }
  shown_ = {segment, memory, stride, height};
  return std::make_unique<SharedBlock>(*this, segment, memory);
}

void X11Framebuffer::Forget(std::uint32_t segment) {
  if (shown_.segment == segment) {
    shown_ = {};
  }
}

bool X11Framebuffer::Shows(const void* pixels) const {
  return shown_.pixels != nullptr && shown_.pixels == pixels;
}

void X11Framebuffer::Put(const std::vector<SDL_Rect>& rects) {
  if (shown_.pixels == nullptr) {
    return;
  }
  const SDL_Rect whole{0, 0, shown_.stride, shown_.height};
  for (const SDL_Rect& rect : rects) {
    SDL_Rect part{0, 0, 0, 0};
    if (!SDL_GetRectIntersection(&rect, &whole, &part)) {
      continue;
    }
    xcb_shm_put_image(connection_, window_, gc_, static_cast<std::uint16_t>(shown_.stride),
                      static_cast<std::uint16_t>(shown_.height), static_cast<std::uint16_t>(part.x),
                      static_cast<std::uint16_t>(part.y), static_cast<std::uint16_t>(part.w),
                      static_cast<std::uint16_t>(part.h), static_cast<std::int16_t>(part.x),
                      static_cast<std::int16_t>(part.y), depth_, XCB_IMAGE_FORMAT_Z_PIXMAP,
                      /*send_event=*/0, shown_.segment, 0);
  }
  // The server answers requests in order, so the answer to this one means the copies are made.
  if (copies_) {
    xcb_discard_reply(connection_, *copies_);
  }
  copies_ = xcb_get_input_focus(connection_).sequence;
  xcb_flush(connection_);
}

bool X11Framebuffer::HoldConverted(int width, int height) {
  if (converted_ && shown_.stride == width && shown_.height == height) {
    return true;
  }
  converted_.reset();
  converted_ = Lend(width, height);
  return converted_ != nullptr;
}

bool X11Framebuffer::PutConverted(const SDL_Surface& canvas, const std::vector<SDL_Rect>& rects) {
  if (!converts_ || canvas.format != SDL_PIXELFORMAT_ARGB8888) {
    return false;
  }
  // The server may still be copying from the memory about to be written.
  WaitForCopies();
  if (!HoldConverted(canvas.w, canvas.h)) {
    return false;
  }
  const SDL_Rect whole{0, 0, canvas.w, canvas.h};
  const auto* from = static_cast<const Uint32*>(canvas.pixels);
  auto* to = static_cast<Uint32*>(converted_->Data());
  for (const SDL_Rect& rect : rects) {
    SDL_Rect part{0, 0, 0, 0};
    if (SDL_GetRectIntersection(&rect, &whole, &part)) {
      ToTenBits(from, canvas.pitch / 4, to, shown_.stride, part);
    }
  }
  Put(rects);
  return true;
}

void X11Framebuffer::WaitForCopies() {
  if (copies_) {
    std::free(xcb_get_input_focus_reply(  // NOLINT(cppcoreguidelines-no-malloc): xcb's reply
        connection_, xcb_get_input_focus_cookie_t{*copies_}, nullptr));
    copies_.reset();
  }
}

}  // namespace sunmirrors
