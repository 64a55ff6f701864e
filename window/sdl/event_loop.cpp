#include "window/sdl/event_loop.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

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

using Clock = std::chrono::steady_clock;

// Events between two rests past which the display's connection may have kept a backlog's memory.
constexpr std::uint64_t BacklogWorthFreeing = 4096;

// How often the display shows a new picture; 60 Hz where it does not say.
Clock::duration RefreshInterval() {
  SDL_DisplayMode mode{};
  const int hz =
      SDL_GetDesktopDisplayMode(0, &mode) == 0 && mode.refresh_rate > 0 ? mode.refresh_rate : 60;
  return std::chrono::duration_cast<Clock::duration>(std::chrono::seconds(1)) / hz;
}

// Every event is handled as SDL reads it from the display, in order, inside SDL's event filter,
// and none is queued: SDL's queue holds 65,535 events and drops the rest under a flood. The
// loop itself only sleeps and shows what was drawn, at most once per display refresh while
// events keep coming, and at once for an event after rest.
class EventLoop {
 public:
  EventLoop(SdlWindow& window, ScaledSurface& surface, Form1& form)
      : window_(window),
        surface_(surface),
        form_(form),
        gate_(window.ReportsDeviceMotion()),
        present_while_reading_(window.PresentsWhileReading()),
        waits_itself_(window.WaitsForEventsItself()),
        wake_(SDL_RegisterEvents(1)),
        refresh_(RefreshInterval()) {
    if (wake_ == static_cast<Uint32>(-1)) {
      throw std::runtime_error("SDL has no event type left for the frame cycle");
    }
    SDL_SetEventFilter(Filter, this);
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
    Loop();
    if (FrameCountAsked()) {
      std::printf("frames: %llu\n", static_cast<unsigned long long>(frames_));
      std::fflush(stdout);
    }
    return 0;
  }

 private:
  static int Filter(void* loop, SDL_Event* event) {
    auto& self = *static_cast<EventLoop*>(loop);
    // Handled here and dropped; the loop's wake-up goes into the queue past the filter.
    if (!self.ended_) {
      self.Handle(*event);
    }
    if (!self.ended_ && self.drawn_ && self.present_while_reading_ &&
        Clock::now() >= self.last_shown_ + self.refresh_) {
      // SDL reads a flood in one go: the picture is shown as it goes, once a refresh.
      self.Show();
    }
    if ((self.ended_ || self.drawn_) && !self.waits_itself_) {
      self.Wake();
    }
    return 0;
  }

  // Puts the one wake-up in the queue that ends the loop's sleep, past the filter.
  void Wake() {
    if (wake_queued_) {
      return;
    }
    SDL_Event wake{};
    wake.type = wake_;
    wake_queued_ = SDL_PeepEvents(&wake, 1, SDL_ADDEVENT, 0, 0) == 1;
  }

  void Loop() {
    // Sizes the window took while it was being shown came before the filter was there.
    FitCanvas();
    MeasureScreen();
    // A Wayland compositor maps the window, and then sends it events, only once it has a picture.
    // An X11 window's own background is black: nothing need be copied before the first frame.
    if (window_.BackgroundIsBlack()) {
      show_all_ = false;
    } else {
      Show();
    }
    SDL_Event event;
    for (;;) {
      // Sleeps until something happens: no timer is armed while the pointer rests.
      if (!due_) {
        AtRest();
      }
      if (waits_itself_) {
        window_.WaitForEvents(due_ ? MillisecondsToDue() : -1);
        SDL_PumpEvents();
      } else if (due_) {
        // Either returns with the wake-up, or without any event once the filter has taken all.
        SDL_WaitEventTimeout(&event, MillisecondsToDue());
      } else {
        SDL_WaitEvent(&event);
      }
      wake_queued_ = false;
      if (ended_) {
        return;
      }
      if (drawn_ && !due_) {
        // The first frame after a present waits for the next refresh; after rest that is now.
        due_ = last_shown_ + refresh_;
      }
      if (due_ && Clock::now() >= *due_) {
        Show();
      }
    }
  }

  // A flood has been handled and shown: what holding its backlog took goes back to the system.
  void AtRest() {
    if (frames_ - frames_at_rest_ >= BacklogWorthFreeing) {
      window_.ReleaseEventMemory();
    }
    frames_at_rest_ = frames_;
  }

  int MillisecondsToDue() const {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(*due_ - Clock::now());
    return static_cast<int>(std::max<std::chrono::milliseconds::rep>(left.count(), 0));
  }

  void Handle(const SDL_Event& event) {
    switch (event.type) {
      case SDL_QUIT:
        ended_ = true;
        break;
      case SDL_WINDOWEVENT:
        OnWindowEvent(event.window);
        break;
      case SDL_SYSWMEVENT:
        OnNotice(*event.syswm.msg);
        break;
      case SDL_MOUSEMOTION:
        // The window appearing or moving under a resting pointer is not a move of the sun.
        if (gate_.Moved(event.motion.x, event.motion.y)) {
          Frame();
          form_.Form_MouseMove(ButtonsHeld(event.motion.state), ShiftState(),
                               static_cast<float>(event.motion.x),
                               static_cast<float>(event.motion.y));
        }
        break;
      case SDL_MOUSEBUTTONDOWN:
        gate_.Pressed(event.button.x, event.button.y);
        Frame();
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
    ended_ = ended_ || surface_.Ended();
  }

  void Frame() {
    window_.BeforeDrawing();
    ++frames_;
    drawn_ = true;
    if (gate_.Live() && !device_motion_dropped_) {
      // Only the gate needed the device's own motion: without it the display sends half as
      // many events under a flood.
      window_.StopDeviceMotion();
      device_motion_dropped_ = true;
    }
  }

  void OnNotice(const SDL_SysWMmsg& message) {
    if (window_.IsDeviceMotion(message)) {
      gate_.DeviceMoved();
    } else if (window_.TakeNotice(message)) {
      MeasureScreen();
    }
  }

  void OnWindowEvent(const SDL_WindowEvent& event) {
    switch (event.event) {
      case SDL_WINDOWEVENT_EXPOSED:
        ShowAllNext();
        break;
      case SDL_WINDOWEVENT_SIZE_CHANGED:
        // Also a new scale of the output: Wayland tells of one as a new size of the buffer.
        FitCanvas();
        ShowAllNext();
        MeasureScreen();
        break;
      case SDL_WINDOWEVENT_CLOSE:
        ended_ = true;
        break;
      default:
        break;
    }
  }

  // The whole canvas goes to the window next time, unless the window's own background already
  // shows it: before the first frame the canvas is black.
  void ShowAllNext() {
    if (frames_ > 0 || !window_.BackgroundIsBlack()) {
      show_all_ = true;
      drawn_ = true;
    }
  }

  void MeasureScreen() {
    const SDL_Point screen = window_.ScreenSize();
    surface_.SetScreenSize(screen.x, screen.y);
  }

  void FitCanvas() {
    const SDL_Point device = window_.PixelSize();
    surface_.FitCanvas(device.x, device.y, window_.PixelScale());
  }

  void Show() {
    CanvasSurface& canvas = surface_.Canvas();
    std::vector<SDL_Rect> changed = canvas.TakeChangedTiles();
    if (show_all_) {
      changed = {{0, 0, canvas.Width(), canvas.Height()}};
      show_all_ = false;
    }
    window_.Present(canvas.Pixels(), changed);
    last_shown_ = Clock::now();
    drawn_ = false;
    due_.reset();
  }

  SdlWindow& window_;
  ScaledSurface& surface_;  // Form1 owns it
  Form1& form_;
  PointerGate gate_;
  bool present_while_reading_;      // the window may be shown from inside SDL's reading of events
  bool waits_itself_;               // sleeps on the display's connection, not in SDL's wait
  Uint32 wake_;                     // the event type that ends the loop's sleep
  Clock::duration refresh_;         // the least time between two presents
  Clock::time_point last_shown_{};  // when the window last got a new picture
  std::optional<Clock::time_point> due_;  // when what was drawn since is to be shown
  std::uint64_t frames_ = 0;              // pointer events handed to Form1
  std::uint64_t frames_at_rest_ = 0;      // frames_ when the loop last went to sleep
  bool drawn_ = false;                    // something not yet shown was drawn
  bool show_all_ = true;
  bool wake_queued_ = false;
  bool ended_ = false;
  bool device_motion_dropped_ = false;
};

}  // namespace

int RunEventLoop(SdlWindow& window, ScaledSurface& surface, Form1& form) {
  return EventLoop(window, surface, form).Run();
}

}  // namespace sunmirrors
