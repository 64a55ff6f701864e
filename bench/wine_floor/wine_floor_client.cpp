// wine_floor_client: the mirror field drawn by GDI straight onto a plain Win32 window, with no
// SDL and no pixels of the client's own: the least a Windows program does to show a frame, which
// the Windows program is measured against under Wine. A borderless popup over the primary monitor,
// black, one frame for every pointer move and press; Esc ends it with status 0. With --dot it
// draws only a small green square under the pointer instead: what the input alone takes.
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <stdexcept>
#include <utility>

#include "bench/wine_floor/gdi_surface.h"
#include "field/palette.h"
#include "window/form1.h"

namespace sunmirrors::gdi {
namespace {

constexpr const wchar_t* ClassName = L"sunmirrors_wine_floor";
constexpr int DotSize = 3;

// Button and modifier bits as Form1's handlers take them (a mouse message carries no Alt).
std::int16_t ButtonsHeld(WPARAM keys) {
  std::int16_t held = 0;
  held |= (keys & MK_LBUTTON) != 0 ? 1 : 0;
  held |= (keys & MK_RBUTTON) != 0 ? 2 : 0;
  held |= (keys & MK_MBUTTON) != 0 ? 4 : 0;
  return held;
}

std::int16_t ShiftState(WPARAM keys) {
  std::int16_t shift = 0;
  shift |= (keys & MK_SHIFT) != 0 ? 1 : 0;
  shift |= (keys & MK_CONTROL) != 0 ? 2 : 0;
  return shift;
}

float PointerX(LPARAM at) {
  return static_cast<float>(static_cast<short>(LOWORD(at)));
}

float PointerY(LPARAM at) {
  return static_cast<float>(static_cast<short>(HIWORD(at)));
}

// What the window draws with, found again by the window procedure through the window.
class Floor {
 public:
  Floor(HWND window, int width, int height, bool dot_only)
      : dc_(GetDC(window)), dot_only_(dot_only) {
    auto owned = std::make_unique<GdiSurface>(dc_, width, height);
    surface_ = owned.get();
    form_ = std::make_unique<Form1>(std::move(owned));
    form_->Form_Initialize();
    dot_ = CreateSolidBrush(RGB(RedOf(Green), GreenOf(Green), BlueOf(Green)));
  }
  ~Floor() { DeleteObject(dot_); }
  Floor(const Floor&) = delete;
  Floor& operator=(const Floor&) = delete;
  Floor(Floor&&) = delete;
  Floor& operator=(Floor&&) = delete;

  // True once the program is to end.
  bool Moved(WPARAM keys, LPARAM at) {
    if (dot_only_) {
      Dot(at);
    } else {
      form_->Form_MouseMove(ButtonsHeld(keys), ShiftState(keys), PointerX(at), PointerY(at));
    }
    return surface_->Ended();
  }

  bool Pressed(std::int16_t button, WPARAM keys, LPARAM at) {
    if (dot_only_) {
      Dot(at);
    } else {
      form_->Form_MouseDown(button, ShiftState(keys), PointerX(at), PointerY(at));
    }
    return surface_->Ended();
  }

  bool Typed(WPARAM character) {
    if (character < 128) {
      form_->Form_KeyPress(static_cast<std::int16_t>(character));
    }
    return surface_->Ended();
  }

 private:
  void Dot(LPARAM at) {
    const int x = static_cast<short>(LOWORD(at));
    const int y = static_cast<short>(HIWORD(at));
    const RECT dot{x - DotSize / 2, y - DotSize / 2, x + DotSize / 2 + 1, y + DotSize / 2 + 1};
    FillRect(dc_, &dot, dot_);
  }

  HDC dc_;  // the class's own: it keeps what the surface selects into it
  bool dot_only_;
  GdiSurface* surface_ = nullptr;  // the form owns it
  std::unique_ptr<Form1> form_;
  HBRUSH dot_ = nullptr;
};

LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM w, LPARAM l) {
  // NOLINTNEXTLINE(performance-no-int-to-ptr): Win32 keeps a window's own data as an integer.
  auto* floor = reinterpret_cast<Floor*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  bool ended = false;
  switch (message) {
    case WM_MOUSEMOVE:
      ended = floor != nullptr && floor->Moved(w, l);
      break;
    case WM_LBUTTONDOWN:
      ended = floor != nullptr && floor->Pressed(1, w, l);
      break;
    case WM_RBUTTONDOWN:
      ended = floor != nullptr && floor->Pressed(2, w, l);
      break;
    case WM_MBUTTONDOWN:
      ended = floor != nullptr && floor->Pressed(4, w, l);
      break;
    case WM_CHAR:
      ended = floor != nullptr && floor->Typed(w);
      break;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcW(window, message, w, l);
  }
  if (ended) {
    DestroyWindow(window);
  }
  return 0;
}

int Run(bool dot_only) {
  HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSW type{};
  // Its own device context: what is selected into it stays from frame to frame.
  type.style = CS_OWNDC;
  type.lpfnWndProc = WindowProcedure;
  type.hInstance = instance;
  type.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  // Painted black by the default handling wherever the window is uncovered.
  type.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  type.lpszClassName = ClassName;
  if (RegisterClassW(&type) == 0) {
    throw std::runtime_error("cannot register the window class");
  }
  const int width = GetSystemMetrics(SM_CXSCREEN);
  const int height = GetSystemMetrics(SM_CYSCREEN);
  HWND window = CreateWindowExW(0, ClassName, L"Sun-tracking mirrors floor",
                                WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0, 0, width, height,
                                nullptr, nullptr, instance, nullptr);
  if (window == nullptr) {
    throw std::runtime_error("cannot make the window");
  }
  Floor floor(window, width, height, dot_only);
  SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&floor));
  ShowWindow(window, SW_SHOW);
  SetForegroundWindow(window);
  MSG message{};
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return static_cast<int>(message.wParam);
}

}  // namespace
}  // namespace sunmirrors::gdi

// mingw-w64 starts a window program at main too.
int main(int argc, char** argv) {
  try {
    return sunmirrors::gdi::Run(argc == 2 && std::strcmp(argv[1], "--dot") == 0);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "wine_floor_client: %s\n", e.what());
    return 1;
  }
}
