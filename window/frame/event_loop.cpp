#include "window/frame/event_loop.h"

#include <SDL3/SDL.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <vector>

#include "window/platform/input.h"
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

std::int16_t ButtonsHeld(SDL_MouseButtonFlags state) {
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

std::int16_t ShiftState(SDL_Keymod mods) {
  std::int16_t shift = 0;
  shift |= (mods & SDL_KMOD_SHIFT) != 0 ? ShiftKey : 0;
  shift |= (mods & SDL_KMOD_CTRL) != 0 ? ControlKey : 0;
  shift |= (mods & SDL_KMOD_ALT) != 0 ? AltKey : 0;
  return shift;
}

// SDL names the keys that type an ASCII character by that character (Esc is 27).
std::optional<std::int16_t> CharacterCode(SDL_Keycode key) {
  if (key < 128) {
    return static_cast<std::int16_t>(key);
  }
  return std::nullopt;
}

// The logical pixel of the desktop the pointer is in, from a place in SDL's coordinates, `scale`
// of them to the pixel. A scaled Wayland output tells of places between pixels; the field takes
// whole ones, the picture a pointer between two pixels would draw on X11.
int WholePixel(float place, double scale) {
  return static_cast<int>(std::floor(place / scale));
}

// Prints the number of frames drawn at exit when SUNMIRRORS_FRAME_COUNT is set, so that a test
// can tell that no pointer event was lost.
bool FrameCountAsked() {
  const char* asked = std::getenv("SUNMIRRORS_FRAME_COUNT");
  return asked != nullptr && *asked != '\0' && *asked != '0';
}

using Clock = std::chrono::steady_clock;

// Inputs kept waiting past which their room goes back to the system at rest.
constexpr std::size_t BacklogRoomWorthFreeing = 65536;
// While a backlog is drawn the display's events are still read this often: a Wayland compositor
// drops a client that leaves them unread until its buffer for it is full.
constexpr Clock::duration ReadEvery = std::chrono::microseconds(500);

// Every event is taken from SDL as SDL reads it from the display, inside SDL's event filter, and
// kept in the loop's own backlog: SDL's queue holds 65,535 events and drops the rest under a
// flood. The loop handles the backlog in order, one frame for every pointer event, reads the
// display again while it draws, and shows what a batch drew as soon as the batch is done: no
// clock decides when. A quit signal ends it before any backlog.
class EventLoop final : public InputSink {
 public:
  EventLoop(Platform& platform, const WindowPixels& window, ScaledSurface& surface, Form1& form)
      : window_(window),
        platform_(platform),
        surface_(surface),
        form_(form),
        thread_(SDL_GetCurrentThreadID()),
        wake_(SDL_RegisterEvents(1)),
        coordinate_scale_(platform.CoordinateScale()) {
    if (wake_ == 0) {
      throw std::runtime_error("SDL has no event type left for the frame cycle");
    }
    // Setting a filter empties SDL's queue: what came while the window was shown is kept first.
    SDL_Event queued[64];
    int taken = 0;
    while ((taken = SDL_PeepEvents(queued, 64, SDL_GETEVENT, SDL_EVENT_FIRST, SDL_EVENT_LAST)) >
           0) {
      for (int i = 0; i < taken; ++i) {
        Record(queued[i]);
      }
    }
    SDL_SetEventFilter(Filter, this);
    platform_.Listen(this);
  }
  ~EventLoop() {
    platform_.Listen(nullptr);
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

  // What the platform tells, on the loop's thread while SDL reads the display.
  void Add(const Input& input) override {
    backlog_.push_back(input);
    Wake();
  }

 private:
  static bool Filter(void* loop, SDL_Event* event) {
    auto& self = *static_cast<EventLoop*>(loop);
    // An event pushed from another thread (a console's Ctrl+C) stays in SDL's queue, where it
    // ends SDL's wait: the backlog is this thread's alone.
    if (SDL_GetCurrentThreadID() != self.thread_) {
      return true;
    }
    const std::size_t kept = self.backlog_.size();
    self.Record(*event);
    if (self.backlog_.size() > kept) {
      self.Wake();
    }
    return false;  // dropped: the loop's wake-up goes into the queue past the filter
  }

  // Keeps what the event asks for.
  void Record(const SDL_Event& event) {
    switch (event.type) {
      case SDL_EVENT_QUIT:
      case SDL_EVENT_WINDOW_CLOSE_REQUESTED:
        backlog_.push_back({Input::Kind::Quit});
        break;
      case SDL_EVENT_WINDOW_EXPOSED:
        backlog_.push_back({Input::Kind::Exposed});
        break;
      case SDL_EVENT_WINDOW_RESIZED:
      case SDL_EVENT_WINDOW_PIXEL_SIZE_CHANGED:
      case SDL_EVENT_WINDOW_DISPLAY_SCALE_CHANGED:
        // The pointer's places from here on are in the new scale's coordinates.
        coordinate_scale_ = platform_.CoordinateScale();
        backlog_.push_back({Input::Kind::Resized});
        break;
      case SDL_EVENT_MOUSE_MOTION:
        KeepPointer({Input::Kind::Motion, ButtonsHeld(event.motion.state),
                     ShiftState(SDL_GetModState()), WholePixel(event.motion.x, coordinate_scale_),
                     WholePixel(event.motion.y, coordinate_scale_)});
        break;
      case SDL_EVENT_MOUSE_BUTTON_DOWN:
        KeepPointer({Input::Kind::Press, ButtonPressed(event.button.button),
                     ShiftState(SDL_GetModState()), WholePixel(event.button.x, coordinate_scale_),
                     WholePixel(event.button.y, coordinate_scale_)});
        break;
      case SDL_EVENT_KEY_DOWN:
        if (const auto code = CharacterCode(event.key.key)) {
          backlog_.push_back({Input::Kind::Key, *code});
        }
        break;
      default:
        break;
    }
  }

  // The platform judges each pointer event as it comes, in order with what it alone is told.
  void KeepPointer(const Input& pointer) {
    if (platform_.Moves(pointer)) {
      backlog_.push_back(pointer);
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
    // What came is in the backlog: a wake-up for it no longer need end a wait.
    SDL_FlushEvent(wake_);
    wake_queued_ = false;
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
    Show();
    for (;;) {
      Read();
      if (const auto status = Ending()) {
        return *status;
      }
      // The batch is what had come by now; what comes while it is drawn is the next one.
      const std::size_t batch = backlog_.size();
      while (next_ < batch) {
        // A copy: handling it may read the display, which adds to the backlog.
        const Input input = backlog_[next_++];
        Handle(input);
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
        if (backlog_.capacity() > BacklogRoomWorthFreeing) {
          backlog_.shrink_to_fit();
        }
        platform_.Sleep(quit_.Descriptor());
      }
    }
  }

  void Handle(const Input& input) {
    switch (input.kind) {
      case Input::Kind::Quit:
        status_ = platform_.QuitStatus();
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
      case Input::Kind::ScreenChange:
        MeasureScreen();
        break;
      case Input::Kind::Motion:
        Frame();
        form_.Form_MouseMove(input.code, input.shift, static_cast<float>(input.x),
                             static_cast<float>(input.y));
        break;
      case Input::Kind::Press:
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

  void Frame() {
    platform_.BeforeDrawing();
    ++frames_;
    drawn_ = true;
  }

  void ShowAllNext() {
    show_all_ = true;
    drawn_ = true;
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
      platform_.PresentWhole(canvas.Pixels());
      show_all_ = false;
    } else {
      platform_.Present(canvas.Pixels(), changed);
    }
    drawn_ = false;
    // Where the compositor has not asked for a frame yet, it is committed once it does.
    present_pending_ = platform_.PresentPending(canvas.Pixels());
  }

  const WindowPixels& window_;
  Platform& platform_;
  ScaledSurface& surface_;  // Form1 owns it
  Form1& form_;
  QuitListener quit_;
  SDL_ThreadID thread_;      // the loop's, which alone touches the backlog
  Uint32 wake_;              // the event type that ends SDL's wait
  double coordinate_scale_;  // SDL's coordinates to a logical pixel, read once per change
  std::vector<Input> backlog_;
  std::size_t next_ = 0;  // the first input of the backlog not yet handled
  Clock::time_point last_read_{};
  std::optional<int> status_;     // set once the program is to end
  std::uint64_t frames_ = 0;      // pointer events handed to Form1
  bool drawn_ = false;            // something not yet shown was drawn
  bool present_pending_ = false;  // shown, but kept until the compositor asks for a frame
  bool show_all_ = true;
  bool wake_queued_ = false;
};

}  // namespace

int RunEventLoop(Platform& platform, const WindowPixels& window, ScaledSurface& surface,
                 Form1& form) {
  return EventLoop(platform, window, surface, form).Run();
}

}  // namespace sunmirrors
