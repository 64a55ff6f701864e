/*
 * Connects to the compositor, asks for one full-screen toplevel and turns the seat's pointer and
 * Esc events into calls of the caller's handlers. The constructor runs the whole handshake:
 * OnGlobal binds the registry's globals, the seat's capabilities create the pointer and keyboard,
 * and the configure events bring the size. Afterwards events arrive only when the owner dispatches
 * the display, and the handlers run inside that dispatch.
 */
#include "bench/wayland_floor/xdg_window.h"

#include <linux/input-event-codes.h>
#include <wayland-client.h>

#include <unistd.h>

#include <cstring>
#include <stdexcept>
#include <utility>

#include "xdg-shell-client-protocol.h"

namespace sunmirrors::wlfloor {
namespace {

template <typename... Args>
void Ignore(Args... /*args*/) {}

void OnPing(void* /*self*/, xdg_wm_base* base, std::uint32_t serial) {
  xdg_wm_base_pong(base, serial);
}

constexpr xdg_wm_base_listener WmBaseListener{OnPing};

// The descriptor belongs to the client once the event is delivered; left open, one would leak for
// each keymap sent.
void OnKeymap(void* /*self*/, wl_keyboard* /*keyboard*/, std::uint32_t /*format*/, int fd,
              std::uint32_t /*size*/) {
  close(fd);  // keys are told apart by their codes alone
}

}  // namespace

XdgWindow::XdgWindow(PointerHandlers handlers) : handlers_(std::move(handlers)) {
  display_ = wl_display_connect(nullptr);
  if (display_ == nullptr) {
    throw std::runtime_error("cannot connect to the Wayland display");
  }
  // Static, because libwayland keeps the pointer to a listener, not a copy of it.
  static constexpr wl_registry_listener RegistryListener{OnGlobal, Ignore};
  registry_ = wl_display_get_registry(display_);
  wl_registry_add_listener(registry_, &RegistryListener, this);
  // Returns once the server has answered the registry request, so its globals have passed through
  // OnGlobal before the check below.
  wl_display_roundtrip(display_);
  if (compositor_ == nullptr || wm_base_ == nullptr || seat_ == nullptr) {
    throw std::runtime_error("the compositor lacks wl_compositor, xdg_wm_base or wl_seat");
  }
  wl_display_roundtrip(display_);  // the seat's capabilities
  surface_ = wl_compositor_create_surface(compositor_);
  xdg_surface_ = xdg_wm_base_get_xdg_surface(wm_base_, surface_);
  static constexpr xdg_surface_listener SurfaceListener{OnConfigure};
  xdg_surface_add_listener(xdg_surface_, &SurfaceListener, this);
  toplevel_ = xdg_surface_get_toplevel(xdg_surface_);
  // Events of later versions than those bound never come; their entries stay null.
  static const xdg_toplevel_listener ToplevelListener = [] {
    xdg_toplevel_listener l{};
    l.configure = OnToplevelConfigure;
    // Close is in version 1, so it needs an entry though nothing is done: libwayland aborts on an
    // event whose handler is null.
    l.close = Ignore;
    return l;
  }();
  xdg_toplevel_add_listener(toplevel_, &ToplevelListener, this);
  xdg_toplevel_set_fullscreen(toplevel_, nullptr);
  // This first commit must carry no buffer: it asks for the configure, and xdg-shell forbids
  // attaching one before that.
  wl_surface_commit(surface_);
  // A configure of 0x0 leaves the size to the client and width_ at 0, so configured_ alone does
  // not end the wait.
  while (!configured_ || width_ <= 0 || height_ <= 0) {
    if (wl_display_dispatch(display_) < 0) {
      throw std::runtime_error("the compositor went away before configuring the window");
    }
  }
}

// xdg-shell requires this order: the toplevel before its xdg_surface, and that before the
// wl_surface. Whatever others made on Display() must be gone by now, as the disconnect closes its
// connection.
XdgWindow::~XdgWindow() {
  if (toplevel_ != nullptr) {
    xdg_toplevel_destroy(toplevel_);
  }
  if (xdg_surface_ != nullptr) {
    xdg_surface_destroy(xdg_surface_);
  }
  if (surface_ != nullptr) {
    wl_surface_destroy(surface_);
  }
  wl_display_disconnect(display_);
}

void XdgWindow::OnGlobal(void* self, wl_registry* registry, std::uint32_t name,
                         const char* interface, std::uint32_t version) {
  auto& w = *static_cast<XdgWindow*>(self);
  if (std::strcmp(interface, wl_compositor_interface.name) == 0) {
    // Binding above the offered version is a protocol error: an offer of 3 binds 3, an offer of 6
    // binds 4.
    w.compositor_ = static_cast<wl_compositor*>(
        wl_registry_bind(registry, name, &wl_compositor_interface, version < 4 ? version : 4));
  } else if (std::strcmp(interface, xdg_wm_base_interface.name) == 0) {
    w.wm_base_ =
        static_cast<xdg_wm_base*>(wl_registry_bind(registry, name, &xdg_wm_base_interface, 1));
    xdg_wm_base_add_listener(w.wm_base_, &WmBaseListener, &w);
  } else if (std::strcmp(interface, wl_seat_interface.name) == 0 && w.seat_ == nullptr) {
    // The pointer and keyboard inherit version 1 from the seat, which limits their events to the
    // entries OnCapabilities fills in.
    w.seat_ = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
    static const wl_seat_listener SeatListener = [] {
      wl_seat_listener l{};
      l.capabilities = OnCapabilities;
      return l;
    }();
    wl_seat_add_listener(w.seat_, &SeatListener, &w);
  }
}

// Comes again whenever devices are added or removed; the null checks keep a repeat from making a
// second pointer or keyboard. Capabilities of 3 (pointer 1, keyboard 2) make both.
void XdgWindow::OnCapabilities(void* self, wl_seat* seat, std::uint32_t capabilities) {
  auto& w = *static_cast<XdgWindow*>(self);
  if ((capabilities & WL_SEAT_CAPABILITY_POINTER) != 0 && w.pointer_ == nullptr) {
    w.pointer_ = wl_seat_get_pointer(seat);
    static const wl_pointer_listener PointerListener = [] {
      wl_pointer_listener l{};
      l.enter = OnPointerEnter;
      l.leave = Ignore;
      l.motion = OnPointerMotion;
      l.button = OnPointerButton;
      l.axis = Ignore;
      return l;
    }();
    wl_pointer_add_listener(w.pointer_, &PointerListener, &w);
  }
  if ((capabilities & WL_SEAT_CAPABILITY_KEYBOARD) != 0 && w.keyboard_ == nullptr) {
    w.keyboard_ = wl_seat_get_keyboard(seat);
    static const wl_keyboard_listener KeyboardListener = [] {
      wl_keyboard_listener l{};
      l.keymap = OnKeymap;
      l.enter = Ignore;
      l.leave = Ignore;
      l.key = OnKey;
      l.modifiers = Ignore;
      return l;
    }();
    wl_keyboard_add_listener(w.keyboard_, &KeyboardListener, &w);
  }
}

void XdgWindow::OnConfigure(void* self, xdg_surface* surface, std::uint32_t serial) {
  xdg_surface_ack_configure(surface, serial);
  static_cast<XdgWindow*>(self)->configured_ = true;
}

void XdgWindow::OnToplevelConfigure(void* self, xdg_toplevel* /*toplevel*/, std::int32_t width,
                                    std::int32_t height, wl_array* /*states*/) {
  auto& w = *static_cast<XdgWindow*>(self);
  // After 1280x720, a configure of 0x0 keeps 1280x720.
  if (width > 0 && height > 0) {
    w.width_ = width;
    w.height_ = height;
  }
}

// The place where the pointer enters is no move: as the program's, the window draws nothing then.
void XdgWindow::OnPointerEnter(void* self, wl_pointer* pointer, std::uint32_t serial,
                               wl_surface* /*surface*/, std::int32_t x, std::int32_t y) {
  auto& w = *static_cast<XdgWindow*>(self);
  // A null surface hides the cursor. The request needs the serial of this enter, so it is repeated
  // each time the pointer comes in.
  wl_pointer_set_cursor(pointer, serial, nullptr, 0, 0);
  w.x_ = wl_fixed_to_double(x);
  w.y_ = wl_fixed_to_double(y);
}

void XdgWindow::OnPointerMotion(void* self, wl_pointer* /*pointer*/, std::uint32_t /*time*/,
                                std::int32_t x, std::int32_t y) {
  auto& w = *static_cast<XdgWindow*>(self);
  // Fixed point with 8 fraction bits: 2688 becomes 10.5.
  w.x_ = wl_fixed_to_double(x);
  w.y_ = wl_fixed_to_double(y);
  w.handlers_.moved(w.x_, w.y_);
}

void XdgWindow::OnPointerButton(void* self, wl_pointer* /*pointer*/, std::uint32_t /*serial*/,
                                std::uint32_t /*time*/, std::uint32_t /*button*/,
                                std::uint32_t state) {
  auto& w = *static_cast<XdgWindow*>(self);
  // Button events carry no position, so a press reports the one stored by the last enter or
  // motion.
  if (state == WL_POINTER_BUTTON_STATE_PRESSED) {
    w.handlers_.pressed(w.x_, w.y_);
  }
}

void XdgWindow::OnKey(void* self, wl_keyboard* /*keyboard*/, std::uint32_t /*serial*/,
                      std::uint32_t /*time*/, std::uint32_t key, std::uint32_t state) {
  // The codes are the kernel's own, so KEY_ESC matches without reading the keymap.
  if (key == KEY_ESC && state == WL_KEYBOARD_KEY_STATE_PRESSED) {
    static_cast<XdgWindow*>(self)->handlers_.escape();
  }
}

}  // namespace sunmirrors::wlfloor
