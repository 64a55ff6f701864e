// The canvas on a Wayland window through shared memory: two wl_shm buffers on the window's own
// surface, the changed rectangles copied in and damaged, a commit each time the compositor asks.
#pragma once

#include <SDL3/SDL.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

struct wl_buffer;
struct wl_callback;
struct wl_display;
struct wl_event_queue;
struct wl_shm;
struct wl_shm_pool;
struct wl_surface;

namespace sunmirrors {

// Presents are paced by the surface's frame callbacks: the first commits at once, and a present
// while the compositor has not yet asked for the next frame is kept (merged with what follows)
// until it does. The compositor's answers come on a queue of this class's own, dispatched only
// from its methods, after SDL has read them from the connection.
class WaylandShmPresent {
 public:
  // On the window's own surface, whose buffer size in device pixels `size` tells. Null where the
  // compositor offers no wl_shm in the canvas's 32-bit xRGB, which every compositor must. Throws
  // std::runtime_error when the window is not a Wayland one or the memory cannot be had.
  using PixelSize = std::function<SDL_Point()>;
  static std::unique_ptr<WaylandShmPresent> For(SDL_Window& window, PixelSize size);
  // The same on a surface of the caller's own.
  static std::unique_ptr<WaylandShmPresent> On(wl_display* display, wl_surface* surface,
                                               PixelSize size);
  ~WaylandShmPresent();
  WaylandShmPresent(const WaylandShmPresent&) = delete;
  WaylandShmPresent& operator=(const WaylandShmPresent&) = delete;
  WaylandShmPresent(WaylandShmPresent&&) = delete;
  WaylandShmPresent& operator=(WaylandShmPresent&&) = delete;

  // Takes these rectangles of the canvas (device pixels, the buffer's): commits them at once
  // when ready, else keeps them for PresentPending. The buffer has the window's size in device
  // pixels; what the canvas does not cover is black. Throws std::runtime_error on failure.
  void Present(const SDL_Surface& canvas, const std::vector<SDL_Rect>& rects);
  // Commits what was kept, merged, once the compositor is ready; true while something still
  // waits for it. The canvas must be the one last presented, drawn on since or not.
  bool PresentPending(const SDL_Surface& canvas);
  // Reads what the compositor has sent so far into libwayland's queues, without waiting:
  // between frames of a flood, so that the connection backs up in the compositor no further
  // than one frame's worth (weston drops a client whose socket and 4 kB buffer are full).
  void ReadArrived();

 private:
  struct Buffer {
    wl_buffer* buffer = nullptr;
    std::byte* pixels = nullptr;
    bool busy = false;             // attached, and not yet released by the compositor
    std::vector<SDL_Rect> behind;  // what it lacks of the picture last committed or taken
  };

  WaylandShmPresent(wl_display* display, wl_surface* surface, wl_event_queue* queue,
                    PixelSize size);
  static void OnFrame(void* self, wl_callback* callback, std::uint32_t time);
  static void OnRelease(void* self, wl_buffer* buffer);
  void Dispatch();
  void FitBuffers();
  void FreeBuffers();
  Buffer* FreeBuffer();
  void CopyBehind(Buffer& to, const SDL_Surface& canvas) const;
  void Commit(Buffer& buffer);

  PixelSize pixel_size_;
  wl_display* display_;
  wl_surface* surface_;
  wl_event_queue* queue_;
  wl_surface* surface_on_queue_ = nullptr;  // the window's surface, its answers on queue_
  wl_shm* shm_ = nullptr;
  wl_callback* frame_ = nullptr;  // the last commit's frame callback, until answered
  wl_shm_pool* pool_ = nullptr;
  void* memory_ = nullptr;  // both buffers, one after the other
  std::size_t memory_size_ = 0;
  int width_ = 0;
  int height_ = 0;
  std::array<Buffer, 2> buffers_{};
  Buffer* front_ = nullptr;       // the one committed last
  std::vector<SDL_Rect> damage_;  // taken since the last commit, what the next one changes
};

}  // namespace sunmirrors
