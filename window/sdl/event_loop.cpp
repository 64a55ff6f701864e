#include "window/sdl/event_loop.h"

#include <SDL.h>

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

namespace sunmirrors {
namespace {

// Button and modifier bits as Form1's handlers take them.
constexpr std::int16_t LeftButton = 1;
constexpr std::int16_t RightButton = 2;
constexpr std::int16_t MiddleButton = 4;
constexpr std::int16_t ShiftKey = 1;
constexpr std::int16_t ControlKey = 2;
constexpr std::int16_t AltKey = 4;

std::int16_t ButtonsHeld(Uint32 state) {
  std::int16_t held = 0;
  held |= (state & SDL_BUTTON_LMASK) != 0 ? LeftButton : 0;
  held |= (state & SDL_BUTTON_RMASK) != 0 ? RightButton : 0;
  held |= (state & SDL_BUTTON_MMASK) != 0 ? MiddleButton : 0;
  return held;
}

std::int16_t ButtonPressed(Uint8 button) {
  switch (button) {
    case SDL_BUTTON_LEFT:
      return LeftButton;
    case SDL_BUTTON_RIGHT:
      return RightButton;
    case SDL_BUTTON_MIDDLE:
      return MiddleButton;
    default:
      return 0;  // further buttons still draw a frame, as any press does
  }
}

std::int16_t ShiftState() {
  const SDL_Keymod mods = SDL_GetModState();
  std::int16_t shift = 0;
  shift |= (mods & KMOD_SHIFT) != 0 ? ShiftKey : 0;
  shift |= (mods & KMOD_CTRL) != 0 ? ControlKey : 0;
  shift |= (mods & KMOD_ALT) != 0 ? AltKey : 0;
  return shift;
}

// SDL names the keys that type an ASCII character by that character (Esc is 27).
std::optional<std::int16_t> CharacterCode(const SDL_Keysym& key) {
  if (key.sym >= 0 && key.sym < 128) {
    return static_cast<std::int16_t>(key.sym);
  }
  return std::nullopt;
}

class EventLoop {
 public:
  EventLoop(SdlWindow& window, CanvasSurface& canvas, Form1& form)
      : window_(window), canvas_(canvas), form_(form) {}

  int Run() {
    SDL_Event event;
    for (;;) {
      // Sleeps until something happens: no polling while the pointer rests.
      if (SDL_WaitEvent(&event) == 0) {
        throw std::runtime_error(std::string("lost the event queue: ") + SDL_GetError());
      }
      // The frame's yield: every waiting event is handled, in order, before the batch is shown.
      do {
        if (!Handle(event)) {
          return 0;
        }
      } while (SDL_PollEvent(&event) != 0);
      Show();
    }
  }

 private:
  // False once the program is to end.
  bool Handle(const SDL_Event& event) {
    const bool entry_motion_due = std::exchange(entry_motion_due_, false);
    switch (event.type) {
      case SDL_QUIT:
        return false;
      case SDL_WINDOWEVENT:
        return OnWindowEvent(event.window);
      case SDL_DISPLAYEVENT:
        MeasureScreen();
        return true;
      case SDL_MOUSEMOTION:
        // SDL reports the pointer's place when the window appears under it. That is not a move:
        // the window stays black until the pointer really moves or a button is pressed.
        if (entry_motion_due) {
          return true;
        }
        drawn_ = true;
        form_.Form_MouseMove(ButtonsHeld(event.motion.state), ShiftState(),
                             static_cast<float>(event.motion.x),
                             static_cast<float>(event.motion.y));
        break;
      case SDL_MOUSEBUTTONDOWN:
        drawn_ = true;
        form_.Form_MouseDown(ButtonPressed(event.button.button), ShiftState(),
                             static_cast<float>(event.button.x),
                             static_cast<float>(event.button.y));
        break;
      case SDL_KEYDOWN:
        if (const auto code = CharacterCode(event.key.keysym)) {
          form_.Form_KeyPress(*code);
        }
        break;
      default:
        break;
    }
    return !canvas_.Ended();
  }

  bool OnWindowEvent(const SDL_WindowEvent& event) {
    switch (event.event) {
      case SDL_WINDOWEVENT_ENTER:
        entry_motion_due_ = !drawn_;
        break;
      case SDL_WINDOWEVENT_EXPOSED:
        show_all_ = true;
        break;
      case SDL_WINDOWEVENT_SIZE_CHANGED:
        canvas_.GrowTo(event.data1, event.data2);
        show_all_ = true;
        MeasureScreen();
        break;
      case SDL_WINDOWEVENT_MOVED:
      case SDL_WINDOWEVENT_DISPLAY_CHANGED:
        MeasureScreen();
        break;
      case SDL_WINDOWEVENT_CLOSE:
        return false;
      default:
        break;
    }
    return true;
  }

  void MeasureScreen() {
    const SDL_Point screen = window_.DisplaySize();
    canvas_.SetScreenSize(screen.x, screen.y);
  }

  void Show() {
    SDL_Rect changed = canvas_.TakeChangedRect();
    if (show_all_) {
      changed = {0, 0, canvas_.Width(), canvas_.Height()};
      show_all_ = false;
    }
    window_.Present(canvas_.Pixels(), changed);
  }

  SdlWindow& window_;
  CanvasSurface& canvas_;
  Form1& form_;
  bool drawn_ = false;  // a pointer event has drawn a frame
  bool entry_motion_due_ = false;
  bool show_all_ = true;
};

}  // namespace

int RunEventLoop(SdlWindow& window, CanvasSurface& canvas, Form1& form) {
  return EventLoop(window, canvas, form).Run();
}

}  // namespace sunmirrors
