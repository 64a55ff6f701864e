// A full-screen xdg_toplevel on a Wayland compositor, and what its seat reports to it.
#pragma once

#include <cstdint>
#include <functional>

// Only pointers to these are used here, so includers need neither the Wayland headers nor the
// generated xdg-shell one.
struct wl_array;
struct wl_compositor;
struct wl_display;
struct wl_keyboard;
struct wl_pointer;
struct wl_registry;
struct wl_seat;
struct wl_surface;
struct xdg_surface;
struct xdg_toplevel;
struct xdg_wm_base;

namespace sunmirrors::wlfloor {

// All three must be set: they are called without a check, and an empty std::function throws.
// Callers may fill them by position, so their order matters.
struct PointerHandlers {
  // Places are in surface coordinates and may have fractions.
  std::function<void(double x, double y)> moved;
  std::function<void(double x, double y)> pressed;
  std::function<void()> escape;
};

// Owns the connection and the objects made on it; the caller owns the event loop and must keep
// dispatching Display() for handlers to run and pings to be answered.
class XdgWindow {
 public:
  // Connects to WAYLAND_DISPLAY and maps nothing yet: the surface is full screen once the first
  // buffer is committed. Throws std::runtime_error.
  explicit XdgWindow(PointerHandlers handlers);
  ~XdgWindow();
  // Neither copied nor moved: the listeners hold this object's address, and a second owner would
  // disconnect the display twice.
  XdgWindow(const XdgWindow&) = delete;
  XdgWindow& operator=(const XdgWindow&) = delete;
  XdgWindow(XdgWindow&&) = delete;
  XdgWindow& operator=(XdgWindow&&) = delete;

  // Still owned by the window: valid until its destructor, and not to be destroyed by the caller.
  wl_display* Display() const { return display_; }
  wl_surface* Surface() const { return surface_; }
  // The size the compositor configured, in pixels (an unscaled output).
  int Width() const { return width_; }
  int Height() const { return height_; }

 private:
  // Static, since libwayland calls plain C function pointers; self is the window given when the
  // listener was added.
  static void OnGlobal(void* self, wl_registry* registry, std::uint32_t name, const char* interface,
                       std::uint32_t version);
  static void OnConfigure(void* self, xdg_surface* surface, std::uint32_t serial);
  static void OnToplevelConfigure(void* self, xdg_toplevel* toplevel, std::int32_t width,
                                  std::int32_t height, wl_array* states);
  static void OnPointerMotion(void* self, wl_pointer* pointer, std::uint32_t time, std::int32_t x,
                              std::int32_t y);
  static void OnPointerButton(void* self, wl_pointer* pointer, std::uint32_t serial,
                              std::uint32_t time, std::uint32_t button, std::uint32_t state);
  static void OnPointerEnter(void* self, wl_pointer* pointer, std::uint32_t serial,
                             wl_surface* surface, std::int32_t x, std::int32_t y);
  static void OnKey(void* self, wl_keyboard* keyboard, std::uint32_t serial, std::uint32_t time,
                    std::uint32_t key, std::uint32_t state);
  static void OnCapabilities(void* self, wl_seat* seat, std::uint32_t capabilities);

  PointerHandlers handlers_;
  wl_display* display_ = nullptr;
  wl_registry* registry_ = nullptr;
  wl_compositor* compositor_ = nullptr;
  xdg_wm_base* wm_base_ = nullptr;
  wl_seat* seat_ = nullptr;
  wl_pointer* pointer_ = nullptr;
  wl_keyboard* keyboard_ = nullptr;
  wl_surface* surface_ = nullptr;
  xdg_surface* xdg_surface_ = nullptr;
  xdg_toplevel* toplevel_ = nullptr;
  // Both are above 0 once the constructor returns; a later configure with a size replaces them.
  int width_ = 0;
  int height_ = 0;
  // Set by the first xdg_surface configure and not cleared again.
  bool configured_ = false;
  // The pointer's last place, kept for presses.
  double x_ = 0;
  double y_ = 0;
};

}  // namespace sunmirrors::wlfloor
