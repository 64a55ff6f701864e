#include "window/frame/event_loop.h"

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

#include "window/frame/pointer_gate.h"
#include "window/platform/quit_signals.h"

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
// Inputs kept waiting past which their room goes back to the system at rest.
constexpr std::size_t BacklogRoomWorthFreeing = 65536;
// While a backlog is drawn the display's events are still read this often: a Wayland compositor
// drops a client that leaves them unread until its buffer for it is full.
constexpr Clock::duration ReadEvery = std::chrono::microseconds(500);

// What an event asks of the loop, kept in arrival order until it is handled.
struct Input {
  enum class Kind : std::uint8_t {
    Motion,
    Press,
    Key,
    Quit,
    Exposed,
    Resized,
    DeviceMotion,
    ScreenChange,
  };
  Kind kind;
  std::int16_t code = 0;   // buttons held, the button pressed, or the key's character
  std::int16_t shift = 0;  // the modifiers as the event came
  int x = 0;
  int y = 0;
};

// Every event is taken from SDL as SDL reads it from the display, inside SDL's event filter, and
// kept in the loop's own backlog: SDL's queue holds 65,535 events and drops the rest under a
// flood. The loop handles the backlog in order, one frame for every pointer event, reads the
// display again while it draws, and shows what a batch drew as soon as the batch is done: no
// clock decides when. A quit signal ends it before any backlog.
class EventLoop {
 public:
  EventLoop(SdlWindow& window, ScaledSurface& surface, Form1& form)
      : window_(window),
        platform_(window.Display()),
        surface_(surface),
        form_(form),
        gate_(window.Display().ReportsDeviceMotion()),
        waits_itself_(window.Display().WaitsForEventsItself()),
        wake_(SDL_RegisterEvents(1)) {
    if (wake_ == static_cast<Uint32>(-1)) {
      throw std::runtime_error("SDL has no event type left for the frame cycle");
    }
    if (const auto rest = platform_.PointerAtRest()) {
      gate_.RestsAt(rest->x, rest->y);
    }
    // Setting a filter empties SDL's queue: what came while the window was shown is kept first.
    SDL_Event queued[64];
    int taken = 0;
    while ((taken = SDL_PeepEvents(queued, 64, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT)) > 0) {
      for (int i = 0; i < taken; ++i) {
        Record(queued[i]);
      }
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
    const int status = Loop();
    if (FrameCountAsked()) {
      std::printf("frames: %llu\n", static_cast<unsigned long long>(frames_));
      std::fflush(stdout);
    }
    return status;
  }

 private:
  static int Filter(void* loop, SDL_Event* event) {
    auto& self = *static_cast<EventLoop*>(loop);
    const std::size_t kept = self.backlog_.size();
    self.Record(*event);
    // Only what the loop is to handle wakes it. On Windows every message comes as a notice, SDL's
    // own wake-up among them: waking for each, the loop never slept (40% of a core at rest under
    // Wine, and moves reached it milliseconds late).
    if (!self.waits_itself_ && self.backlog_.size() > kept) {
      self.Wake();
    }
    return 0;  // dropped: the loop's wake-up goes into the queue past the filter
  }

  // Keeps what the event asks for. A notice's message lives only as long as the filter's call.
  void Record(const SDL_Event& event) {
    switch (event.type) {
      case SDL_QUIT:
        backlog_.push_back({Input::Kind::Quit});
        break;
      case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
          backlog_.push_back({Input::Kind::Quit});
        } else if (event.window.event == SDL_WINDOWEVENT_EXPOSED) {
          backlog_.push_back({Input::Kind::Exposed});
        } else if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
          backlog_.push_back({Input::Kind::Resized});
        }
        break;
      case SDL_SYSWMEVENT:
        if (platform_.IsDeviceMotion(*event.syswm.msg)) {
          backlog_.push_back({Input::Kind::DeviceMotion});
        } else if (platform_.TakeNotice(*event.syswm.msg)) {
          // The window covers its monitor again at once; the field's screen follows in turn.
          backlog_.push_back({Input::Kind::ScreenChange});
        }
        break;
      case SDL_MOUSEMOTION:
        backlog_.push_back({Input::Kind::Motion, ButtonsHeld(event.motion.state), ShiftState(),
                            event.motion.x, event.motion.y});
        break;
      case SDL_MOUSEBUTTONDOWN:
        backlog_.push_back({Input::Kind::Press, ButtonPressed(event.button.button), ShiftState(),
                            event.button.x, event.button.y});
        break;
      case SDL_KEYDOWN:
        if (const auto code = CharacterCode(event.key.keysym)) {
          backlog_.push_back({Input::Kind::Key, *code});
        }
        break;
      default:
        break;
    }
  }

  // Puts the one wake-up in the queue that ends SDL's wait, past the filter.
  void Wake() {
    if (wake_queued_) {
      return;
    }
    SDL_Event wake{};
    wake.type = wake_;
    wake_queued_ = SDL_PeepEvents(&wake, 1, SDL_ADDEVENT, 0, 0) == 1;
  }

  void Read() {
    SDL_PumpEvents();
    last_read_ = Clock::now();
    if (present_pending_) {
      // The compositor may have asked for the next frame meanwhile.
      present_pending_ = platform_.PresentPending(surface_.Canvas().Pixels());
    }
  }

  // The exit status once the loop is to end, else nothing.
  std::optional<int> Ending() const {
    if (quit_.Signalled()) {
      return 0;
    }
    return status_;
  }

  int Loop() {
    // Sizes the window took while it was being shown came before the filter was there.
    FitCanvas();
    MeasureScreen();
    // A Wayland compositor maps the window, and then sends it events, only once it has a picture.
    // An X11 window's own background is black: nothing need be copied before the first frame.
    if (platform_.BackgroundIsBlack()) {
      show_all_ = false;
    } else {
      Show();
    }
    for (;;) {
      Read();
      if (const auto status = Ending()) {
        return *status;
      }
      // The batch is what had come by now; what comes while it is drawn is the next one.
      const std::size_t batch = backlog_.size();
      while (next_ < batch) {
        Handle(backlog_[next_++]);
        if (const auto status = Ending()) {
          return *status;
        }
        if (Clock::now() - last_read_ >= ReadEvery) {
          Read();
        }
      }
      if (drawn_) {
        Show();
      }
      if (next_ == backlog_.size()) {
        backlog_.clear();
        next_ = 0;
        AtRest();
        Sleep();
      }
    }
  }

  // Sleeps until the display or a signal has something: no timer is armed.
  void Sleep() {
    if (waits_itself_) {
      platform_.WaitForEvents(quit_.Descriptor());
      return;
    }
    SDL_Event event;
    SDL_WaitEvent(&event);
    wake_queued_ = false;
  }

  // A flood has been handled and shown: what holding its backlog took goes back to the system.
  void AtRest() {
    if (frames_ - frames_at_rest_ >= BacklogWorthFreeing) {
      platform_.ReleaseEventMemory();
    }
    if (backlog_.capacity() > BacklogRoomWorthFreeing) {
      backlog_.shrink_to_fit();
    }
    frames_at_rest_ = frames_;
  }

  void Handle(const Input& input) {
    switch (input.kind) {
      case Input::Kind::Quit:
        status_ = platform_.DisplayLost() ? LostDisplay() : 0;
        return;
      case Input::Kind::Exposed:
        ShowAllNext();
        break;
      case Input::Kind::Resized:
        // Also a new scale of the output: Wayland tells of one as a new size of the buffer.
        FitCanvas();
        ShowAllNext();
        MeasureScreen();
        break;
      case Input::Kind::DeviceMotion:
        gate_.DeviceMoved();
        break;
      case Input::Kind::ScreenChange:
        MeasureScreen();
        break;
      case Input::Kind::Motion:
        // The window appearing or moving under a resting pointer is not a move of the sun.
        if (gate_.Moved(input.x, input.y)) {
          Frame();
          form_.Form_MouseMove(input.code, input.shift, static_cast<float>(input.x),
                               static_cast<float>(input.y));
        }
        break;
      case Input::Kind::Press:
        gate_.Pressed(input.x, input.y);
        Frame();
        form_.Form_MouseDown(input.code, input.shift, static_cast<float>(input.x),
                             static_cast<float>(input.y));
        break;
      case Input::Kind::Key:
        form_.Form_KeyPress(input.code);
        break;
    }
    if (surface_.Ended()) {
      status_ = 0;
    }
  }

  static int LostDisplay() {
    std::fputs("sunmirrors: lost the connection to the display\n", stderr);
    return 1;
  }

  void Frame() {
    platform_.BeforeDrawing();
    ++frames_;
    drawn_ = true;
    if (gate_.Live() && !device_motion_dropped_) {
      // Only the gate needed the device's own motion: without it the display sends half as
      // many events under a flood.
      platform_.StopDeviceMotion();
      device_motion_dropped_ = true;
    }
  }

  // The whole canvas goes to the window next time, unless the window's own background already
  // shows it: before the first frame the canvas is black.
  void ShowAllNext() {
    if (frames_ > 0 || !platform_.BackgroundIsBlack()) {
      show_all_ = true;
      drawn_ = true;
    }
  }

  void MeasureScreen() {
    const SDL_Point screen = platform_.ScreenSize();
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
    platform_.Present(canvas.Pixels(), changed);
    drawn_ = false;
    // Where the compositor has not asked for a frame yet, it is committed once it does.
    present_pending_ = platform_.PresentPending(canvas.Pixels());
  }

  SdlWindow& window_;
  Platform& platform_;
  ScaledSurface& surface_;  // Form1 owns it
  Form1& form_;
  PointerGate gate_;
  QuitListener quit_;
  bool waits_itself_;  // sleeps on the display's connection, not in SDL's wait
  Uint32 wake_;        // the event type that ends SDL's wait
  std::vector<Input> backlog_;
  std::size_t next_ = 0;  // the first input of the backlog not yet handled
  Clock::time_point last_read_{};
  std::optional<int> status_;         // set once the program is to end
  std::uint64_t frames_ = 0;          // pointer events handed to Form1
  std::uint64_t frames_at_rest_ = 0;  // frames_ when the loop last went to sleep
  bool drawn_ = false;                // something not yet shown was drawn
  bool present_pending_ = false;      // shown, but kept until the compositor asks for a frame
  bool show_all_ = true;
  bool wake_queued_ = false;
  bool device_motion_dropped_ = false;
};

}  // namespace

int RunEventLoop(SdlWindow& window, ScaledSurface& surface, Form1& form) {
  return EventLoop(window, surface, form).Run();
}

}  // namespace sunmirrors
