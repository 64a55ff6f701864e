#include "window/sdl/event_loop.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

#include "window/sdl/pointer_gate.h"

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

// Prints the number of frames drawn at exit when SUNMIRRORS_FRAME_COUNT is set, so that a test
// can tell that no pointer event was lost.
bool FrameCountAsked() {
  const char* asked = std::getenv("SUNMIRRORS_FRAME_COUNT");
  return asked != nullptr && *asked != '\0' && *asked != '0';
}

class EventLoop {
 public:
  EventLoop(SdlWindow& window, CanvasSurface& canvas, Form1& form)
      : window_(window), canvas_(canvas), form_(form), gate_(window.ReportsDeviceMotion()) {
    SDL_SetEventFilter(KeepNotices, this);
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
  }
  ~EventLoop() {
    SDL_EventState(SDL_SYSWMEVENT, SDL_DISABLE);
    SDL_SetEventFilter(nullptr, nullptr);
  }
  EventLoop(const EventLoop&) = delete;
  EventLoop& operator=(const EventLoop&) = delete;
  EventLoop(EventLoop&&) = delete;
  EventLoop& operator=(EventLoop&&) = delete;

  int Run() {
    const int status = Loop();
    if (FrameCountAsked()) {
      std::printf("frames: %llu\n", static_cast<unsigned long long>(frames_));
      std::fflush(stdout);
    }
    return status;
  }

 private:
  // Lets through only the display's notices that the loop uses: SDL would otherwise queue a
  // copy of every X event once they are asked for. Device motion matters only until the pointer
  // is known to be live.
  static int KeepNotices(void* loop, SDL_Event* event) {
    if (event->type != SDL_SYSWMEVENT) {
      return 1;
    }
    const auto& self = *static_cast<const EventLoop*>(loop);
    const SDL_SysWMmsg& message = *event->syswm.msg;
    return self.window_.IsScreenChange(message) ||
                   (!self.gate_.Live() && self.window_.IsDeviceMotion(message))
               ? 1
               : 0;
  }

  int Loop() {
    // A Wayland compositor maps the window, and then sends it events, only once it has a picture.
    Show();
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

  // False once the program is to end.
  bool Handle(const SDL_Event& event) {
    switch (event.type) {
      case SDL_QUIT:
        return false;
      case SDL_WINDOWEVENT:
        return OnWindowEvent(event.window);
      case SDL_SYSWMEVENT:
        if (window_.IsDeviceMotion(*event.syswm.msg)) {
          gate_.DeviceMoved();
        } else if (window_.FollowScreen(*event.syswm.msg)) {
          MeasureScreen();
        }
        return true;
      case SDL_MOUSEMOTION:
        // The window appearing or moving under a resting pointer is not a move of the sun.
        if (!gate_.Moved(event.motion.x, event.motion.y)) {
          return true;
        }
        ++frames_;
        form_.Form_MouseMove(ButtonsHeld(event.motion.state), ShiftState(),
                             static_cast<float>(event.motion.x),
                             static_cast<float>(event.motion.y));
        break;
      case SDL_MOUSEBUTTONDOWN:
        gate_.Pressed();
        ++frames_;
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
      case SDL_WINDOWEVENT_EXPOSED:
        show_all_ = true;
        break;
      case SDL_WINDOWEVENT_SIZE_CHANGED:
        canvas_.GrowTo(event.data1, event.data2);
        show_all_ = true;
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
    const SDL_Point screen = window_.ScreenSize();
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
  PointerGate gate_;
  std::uint64_t frames_ = 0;  // pointer events handed to Form1
  bool show_all_ = true;
};

}  // namespace

int RunEventLoop(SdlWindow& window, CanvasSurface& canvas, Form1& form) {
  return EventLoop(window, canvas, form).Run();
}

}  // namespace sunmirrors
