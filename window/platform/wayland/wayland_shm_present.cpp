#include "window/platform/wayland/wayland_shm_present.h"

#include <poll.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>
#include <utility>

#include "window/platform/wayland/wayland_shm_offer.h"

namespace sunmirrors {
namespace {

constexpr int BytesPerPixel = 4;
// Past this many rectangles waiting, their bounding box is kept instead: while the compositor
// does not ask for frames (a hidden window) a flood would otherwise pile them up.
constexpr std::size_t MostRects = 256;

// Reads of the connection between two frames at most: more than the compositor's socket holds.
constexpr int MostReads = 64;

std::runtime_error ShowFailure(const std::string& what) {
  return std::runtime_error("cannot show the window: " + what);
}

// The rectangles, or their bounding box once they are too many.
void Add(std::vector<SDL_Rect>& to, const SDL_Rect& rect) {
  to.push_back(rect);
  if (to.size() > MostRects) {
    SDL_Rect box = to.front();
    for (const SDL_Rect& r : to) {
      SDL_GetRectUnion(&box, &r, &box);
    }
    to = {box};
  }
}

}  // namespace

std::unique_ptr<WaylandShmPresent> WaylandShmPresent::For(SDL_Window& window, PixelSize size) {
  const SDL_PropertiesID properties = SDL_GetWindowProperties(&window);
  auto* display = static_cast<wl_display*>(
      SDL_GetPointerProperty(properties, SDL_PROP_WINDOW_WAYLAND_DISPLAY_POINTER, nullptr));
  auto* surface = static_cast<wl_surface*>(
      SDL_GetPointerProperty(properties, SDL_PROP_WINDOW_WAYLAND_SURFACE_POINTER, nullptr));
  if (display == nullptr || surface == nullptr) {
    throw ShowFailure(std::string("not a Wayland window: ") + SDL_GetError());
  }
  return On(display, surface, std::move(size));
}

std::unique_ptr<WaylandShmPresent> WaylandShmPresent::On(wl_display* display, wl_surface* surface,
                                                         PixelSize size) {
  wl_event_queue* queue = wl_display_create_queue(display);
  if (queue == nullptr) {
    throw ShowFailure("no event queue for the Wayland window");
  }
  wl_shm* shm = BindXrgbShm(display, queue);
  if (shm == nullptr) {
    wl_event_queue_destroy(queue);
    return nullptr;
  }
  std::unique_ptr<WaylandShmPresent> present(
      new WaylandShmPresent(display, surface, queue, std::move(size)));
  present->shm_ = shm;
  return present;
}

WaylandShmPresent::WaylandShmPresent(wl_display* display, wl_surface* surface,
                                     wl_event_queue* queue, PixelSize size)
    : pixel_size_(std::move(size)), display_(display), surface_(surface), queue_(queue) {
  surface_on_queue_ = static_cast<wl_surface*>(wl_proxy_create_wrapper(surface));
  wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(surface_on_queue_), queue_);
}

WaylandShmPresent::~WaylandShmPresent() {
  if (frame_ != nullptr) {
    wl_callback_destroy(frame_);
  }
  FreeBuffers();
  if (shm_ != nullptr) {
    wl_shm_destroy(shm_);
  }
  wl_proxy_wrapper_destroy(surface_on_queue_);
  wl_event_queue_destroy(queue_);
}

void WaylandShmPresent::OnFrame(void* self, wl_callback* callback, std::uint32_t /*time*/) {
  auto& present = *static_cast<WaylandShmPresent*>(self);
  wl_callback_destroy(callback);
  if (present.frame_ == callback) {
    present.frame_ = nullptr;
  }
}

void WaylandShmPresent::OnRelease(void* self, wl_buffer* buffer) {
  for (Buffer& b : static_cast<WaylandShmPresent*>(self)->buffers_) {
    if (b.buffer == buffer) {
      b.busy = false;
    }
  }
}

void WaylandShmPresent::Dispatch() {
  // A broken connection is SDL's to report: it ends the program then.
  wl_display_dispatch_queue_pending(display_, queue_);
}

void WaylandShmPresent::ReadArrived() {
  // Each read takes at most libwayland's 4 kB buffer, about 150 pointer events: all that waits
  // is read, into libwayland's queues, which have no bound.
  for (int read = 0; read < MostReads; ++read) {
    if (wl_display_prepare_read_queue(display_, queue_) != 0) {
      Dispatch();
      if (wl_display_prepare_read_queue(display_, queue_) != 0) {
        return;
      }
    }
    pollfd connection{wl_display_get_fd(display_), POLLIN, 0};
    if (poll(&connection, 1, 0) <= 0) {
      wl_display_cancel_read(display_);
      break;
    }
    if (wl_display_read_events(display_) != 0) {
      break;  // the connection is gone: SDL tells the program
    }
  }
  Dispatch();
}

void WaylandShmPresent::FreeBuffers() {
  for (Buffer& b : buffers_) {
    if (b.buffer != nullptr) {
      // The compositor keeps its own mapping: a buffer it still shows keeps its picture.
      wl_buffer_destroy(b.buffer);
    }
    b = Buffer{};
  }
  front_ = nullptr;
  if (pool_ != nullptr) {
    wl_shm_pool_destroy(pool_);
    pool_ = nullptr;
  }
  if (memory_ != nullptr) {
    munmap(memory_, memory_size_);
    memory_ = nullptr;
  }
}

void WaylandShmPresent::FitBuffers() {
  const SDL_Point size = pixel_size_();
  const int width = size.x;
  const int height = size.y;
  if (pool_ != nullptr && width == width_ && height == height_) {
    return;
  }
  FreeBuffers();
  width_ = width;
  height_ = height;
  damage_.clear();
  if (width <= 0 || height <= 0) {
    return;
  }
  const std::size_t stride = static_cast<std::size_t>(width) * BytesPerPixel;
  const std::size_t one = stride * static_cast<std::size_t>(height);
  if (one * buffers_.size() > static_cast<std::size_t>(INT32_MAX)) {
    throw ShowFailure("a window of " + std::to_string(width) + "x" + std::to_string(height) +
                      " pixels is too large to share");
  }
  const int fd = memfd_create("sunmirrors-picture", MFD_CLOEXEC);
  if (fd < 0 || ftruncate(fd, static_cast<off_t>(one * buffers_.size())) != 0) {
    if (fd >= 0) {
      close(fd);
    }
    throw ShowFailure("no shared memory for the picture");
  }
  void* memory = mmap(nullptr, one * buffers_.size(), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (memory == MAP_FAILED) {
    close(fd);
    throw ShowFailure("cannot map the picture's shared memory");
  }
  memory_ = memory;
  memory_size_ = one * buffers_.size();
  pool_ = wl_shm_create_pool(shm_, fd, static_cast<int32_t>(memory_size_));
  close(fd);  // the pool holds the compositor's copy of it
  static constexpr wl_buffer_listener BufferListener{OnRelease};
  const SDL_Rect whole{0, 0, width, height};
  for (std::size_t i = 0; i < buffers_.size(); ++i) {
    Buffer& b = buffers_.at(i);
    // Fresh memory is zero: black in xRGB, as the canvas starts.
    b.buffer = wl_shm_pool_create_buffer(pool_, static_cast<int32_t>(one * i), width, height,
                                         static_cast<int32_t>(stride), WL_SHM_FORMAT_XRGB8888);
    wl_buffer_add_listener(b.buffer, &BufferListener, this);
    b.pixels = static_cast<std::byte*>(memory_) + one * i;
    b.behind = {whole};
  }
  damage_ = {whole};
}

WaylandShmPresent::Buffer* WaylandShmPresent::FreeBuffer() {
  // The one not shown last, if the compositor has let it go; else the other, if it has.
  for (Buffer& b : buffers_) {
    if (!b.busy && &b != front_) {
      return &b;
    }
  }
  return front_ != nullptr && !front_->busy ? front_ : nullptr;
}

void WaylandShmPresent::CopyBehind(Buffer& to, const SDL_Surface& canvas) const {
  const SDL_Rect source{0, 0, std::min(canvas.w, width_), std::min(canvas.h, height_)};
  const std::size_t stride = static_cast<std::size_t>(width_) * BytesPerPixel;
  for (const SDL_Rect& rect : to.behind) {
    SDL_Rect part{0, 0, 0, 0};
    if (!SDL_GetRectIntersection(&rect, &source, &part)) {
      continue;
    }
    const std::size_t row_bytes = static_cast<std::size_t>(part.w) * BytesPerPixel;
    const auto* from = static_cast<const std::byte*>(canvas.pixels) +
                       static_cast<std::ptrdiff_t>(part.y) * canvas.pitch +
                       static_cast<std::ptrdiff_t>(part.x) * BytesPerPixel;
    std::byte* into = to.pixels + static_cast<std::size_t>(part.y) * stride +
                      static_cast<std::size_t>(part.x) * BytesPerPixel;
    for (int row = 0; row < part.h; ++row) {
      std::memcpy(into, from, row_bytes);
      from += canvas.pitch;
      into += stride;
    }
  }
  to.behind.clear();
}

void WaylandShmPresent::Commit(Buffer& buffer) {
  wl_surface_attach(surface_, buffer.buffer, 0, 0);
  if (wl_proxy_get_version(reinterpret_cast<wl_proxy*>(surface_)) >=
      WL_SURFACE_DAMAGE_BUFFER_SINCE_VERSION) {
    for (const SDL_Rect& rect : damage_) {
      wl_surface_damage_buffer(surface_, rect.x, rect.y, rect.w, rect.h);
    }
  } else {
    // Damage in the surface's own units, which a scale divides: all of it.
    wl_surface_damage(surface_, 0, 0, INT32_MAX, INT32_MAX);
  }
  static constexpr wl_callback_listener FrameListener{OnFrame};
  frame_ = wl_surface_frame(surface_on_queue_);
  wl_callback_add_listener(frame_, &FrameListener, this);
  wl_surface_commit(surface_);
  wl_display_flush(display_);
  buffer.busy = true;
  front_ = &buffer;
  damage_.clear();
}

void WaylandShmPresent::Present(const SDL_Surface& canvas, const std::vector<SDL_Rect>& rects) {
  Dispatch();
  FitBuffers();
  const SDL_Rect whole{0, 0, width_, height_};
  for (const SDL_Rect& rect : rects) {
    SDL_Rect part{0, 0, 0, 0};
    if (SDL_GetRectIntersection(&rect, &whole, &part)) {
      Add(damage_, part);
      for (Buffer& b : buffers_) {
        Add(b.behind, part);
      }
    }
  }
  if (damage_.empty()) {
    return;
  }
  Buffer* free = FreeBuffer();
  if (free != nullptr) {
    // Copied now, so that the commit shows the canvas as it is now, whenever it comes.
    CopyBehind(*free, canvas);
    if (frame_ == nullptr) {
      Commit(*free);
    }
  }
}

bool WaylandShmPresent::PresentPending(const SDL_Surface& canvas) {
  Dispatch();
  if (!damage_.empty() && frame_ == nullptr) {
    if (Buffer* free = FreeBuffer()) {
      CopyBehind(*free, canvas);
      Commit(*free);
    }
  }
  return !damage_.empty();
}

}  // namespace sunmirrors
