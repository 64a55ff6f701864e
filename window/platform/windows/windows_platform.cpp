#include "window/platform/windows/windows_platform.h"

#include <SDL_syswm.h>

namespace sunmirrors {

void WindowsPlatform::Attach(SDL_Window& window) {
  window_.Attach(window);
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(&window, &info) && info.subsystem == SDL_SYSWM_WINDOWS) {
    shown_ = info.info.win.hdc;
  }
}

PixelLender WindowsPlatform::CanvasMemory() const {
  return shown_ != nullptr ? dib_->Lender() : PixelLender{};
}

void WindowsPlatform::Present(SDL_Surface& canvas, const std::vector<SDL_Rect>& rects) {
  if (shown_ != nullptr && dib_->Lent(canvas)) {
    dib_->Present(shown_, rects);
  } else {
    window_.Present(canvas, rects);
  }
}

}  // namespace sunmirrors
