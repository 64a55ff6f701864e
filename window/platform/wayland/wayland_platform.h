// Wayland: the window full screen on its output at the output's resolution, its canvas shown
// through shared memory as the compositor asks for frames, off Plasma's task bar.
#pragma once

#include <memory>
#include <optional>

#include "window/platform/platform.h"
#include "window/platform/pointer_gate.h"
#include "window/platform/wayland/wayland_connection.h"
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
  SDL_WindowFlags WindowFlags() const override;
  // Also throws when the compositor takes no shared memory in the canvas's format.
  void Attach(SDL_Window& window) override;
  void Show() override;
  // The compositor sizes a full-screen window to its output: the window itself.
  SDL_Point ScreenSize() const override;
  // SDL's coordinates on Wayland are the compositor's logical pixels already.
  double CoordinateScale() const override { return 1; }
  // The output's own pixels, whatever scale SDL last took for the window.
  SDL_Point PixelSize() const override;
  PixelLender CanvasMemory() const override { return {}; }

  // A new output size or scale comes as the window's.
  void Listen(InputSink* /*sink*/) override {}
  // A full-screen surface never moves under the pointer: a motion away from where the pointer was
  // first seen is a move.
  bool Moves(const Input& pointer) override;
  // Without the reader, reads what the compositor sent meanwhile, so that a flood never backs up
  // there.
  void BeforeDrawing() override;
  // A present before the compositor asks for the next frame is kept until PresentPending.
  void Present(SDL_Surface& canvas, const std::vector<SDL_Rect>& rects) override;
  // The compositor maps the window, and sends it input, once it has a picture.
  void PresentWhole(SDL_Surface& canvas) override { Present(canvas, {{0, 0, canvas.w, canvas.h}}); }
  bool PresentPending(SDL_Surface& canvas) override { return shm_->PresentPending(canvas); }
  void Sleep(int quit) override;
  // SDL tells of a lost connection as a quit.
  int QuitStatus() const override;

 private:
  SDL_Rect area_;
  SDL_Window* window_ = nullptr;
  std::optional<WaylandConnection> connection_;
  std::unique_ptr<WaylandShmPresent> shm_;
  std::unique_ptr<WaylandReader> reader_;  // from when the window is shown
  PointerGate gate_{false};
};

}  // namespace sunmirrors
