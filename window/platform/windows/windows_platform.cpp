#include "window/platform/windows/windows_platform.h"

namespace sunmirrors {

void WindowsPlatform::Attach(SDL_Window& window) {
  window_.Attach(window);
  const SDL_PropertiesID properties = SDL_GetWindowProperties(&window);
  shown_ = static_cast<HDC>(
      SDL_GetPointerProperty(properties, SDL_PROP_WINDOW_WIN32_HDC_POINTER, nullptr));
  auto* hwnd = static_cast<HWND>(
      SDL_GetPointerProperty(properties, SDL_PROP_WINDOW_WIN32_HWND_POINTER, nullptr));
  if (hwnd == nullptr) {
    return;
  }
  // Off the task bar as a window owned by a hidden one, before it is first shown. A tool window
  // (SDL's utility window) would be off it too, but a window manager need not focus one: Esc
  // would not reach it before a click.
  owner_ = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                           GetModuleHandleW(nullptr), nullptr);
  if (owner_ != nullptr) {
    hwnd_ = hwnd;
    SetWindowLongPtr(hwnd, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(owner_));
  }
  // SDL makes a hidden window full screen only once it is shown, and gives it a caption until
  // then: Wine's window manager frames it with a title bar that the full screen then keeps.
  SetWindowLongPtr(hwnd, GWL_STYLE,
                   GetWindowLongPtr(hwnd, GWL_STYLE) & ~(WS_CAPTION | WS_SYSMENU | WS_THICKFRAME));
  // Without this the window keeps the caption's room above what it shows.
  SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
               SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

WindowsPlatform::~WindowsPlatform() {
  if (owner_ != nullptr) {
    // Let go first: an owner takes the windows it owns down with it, and the window is SDL's.
    SetWindowLongPtr(hwnd_, GWLP_HWNDPARENT, 0);
    DestroyWindow(owner_);
  }
}

PixelLender WindowsPlatform::CanvasMemory() const {
  return shown_ != nullptr ? dib_->Lender() : PixelLender{};
}

void WindowsPlatform::Present(SDL_Surface& canvas, const std::vector<SDL_Rect>& rects) {
  // Pixels outside the section lent last are not what BitBlt would copy.
  if (shown_ != nullptr && dib_->Lent(canvas)) {
    dib_->Present(shown_, rects);
  } else {
    window_.Present(canvas, rects);
  }
}

}  // namespace sunmirrors
