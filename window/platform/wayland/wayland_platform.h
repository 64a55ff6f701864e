// Wayland: the window full screen on its output at the output's resolution, its canvas shown
// through shared memory as the compositor asks for frames, off Plasma's task bar.
#pragma once

#include <memory>
#include <optional>

#include "window/platform/platform.h"
#include "window/platform/wayland/wayland_connection.h"
#include "window/platform/wayland/wayland_present.h"
#include "window/platform/wayland/wayland_reader.h"
#include "window/platform/wayland/wayland_shm_present.h"

namespace sunmirrors {

class WaylandPlatform final : public Platform {
 public:
  // Throws std::runtime_error when the display has no size.
  WaylandPlatform();
  ~WaylandPlatform() override;
  WaylandPlatform(const WaylandPlatform&) = delete;
  WaylandPlatform& operator=(const WaylandPlatform&) = delete;
  WaylandPlatform(WaylandPlatform&&) = delete;
  WaylandPlatform& operator=(WaylandPlatform&&) = delete;

  SDL_Rect StartArea() const override { return area_; }
  Uint32 WindowFlags() const override;
  void Attach(SDL_Window& window) override;
  // Also makes what presents: shared memory, else a renderer.
  void Show() override;
  // The compositor sizes a full-screen window to its output: the window itself.
  SDL_Point ScreenSize() const override;

  // A present before the compositor asks for the next frame is kept until PresentPending.
  void Present(SDL_Surface& canvas, const std::vector<SDL_Rect>& rects) override;
  bool PresentPending(SDL_Surface& canvas) override { return shm_ && shm_->PresentPending(canvas); }
  // Without the reader, reads what the compositor sent meanwhile, so that a flood never backs up
  // there.
  void BeforeDrawing() override;

  bool WaitsForEventsItself() const override { return connection_.has_value(); }
  void WaitForEvents(int also) const override;
  // SDL tells of a lost connection as a quit.
  bool DisplayLost() const override { return connection_ && connection_->Lost(); }

 private:
  SDL_Rect area_;
  SDL_Window* window_ = nullptr;
  std::optional<WaylandConnection> connection_;
  std::unique_ptr<WaylandReader> reader_;     // from when the window is shown
  std::unique_ptr<WaylandShmPresent> shm_;    // made once the window is shown
  std::unique_ptr<WaylandPresent> renderer_;  // only where the compositor refuses shm_
};

}  // namespace sunmirrors
