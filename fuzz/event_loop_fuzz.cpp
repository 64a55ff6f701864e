// Fuzzes the frame cycle: the real event loop, on a display of the target's own (SDL with its
// events alone, no video) that sends what the input says: pointer moves and presses in and a
// little outside the window, wheel steps and other events the loop has no use for, keys, new
// sizes of the window and the screen, exposes, a lost display and quit, in chunks when the loop
// sleeps or while it draws. Every pointer event before the first Esc or quit must be drawn once,
// in order, and nothing after: the loop's frames, field and canvas are held against a replay of
// the same input on a fresh Form1. The exit status, the presents and the picture shown at rest
// are checked too.
#include <SDL3/SDL.h>
#include <fuzzer/FuzzedDataProvider.h>

#include <array>
#include <bit>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "field/field_state.h"
#include "fuzz/recording_display.h"
#include "window/canvas/font.h"
#include "window/canvas/scaled_surface.h"
#include "window/form1.h"
#include "window/frame/event_loop.h"
#include "window/platform/quit_signals.h"

// The loop takes an event type of SDL's for its wake-up each time it runs, and SDL has 32,768 for
// a process, never given back: the program runs the loop once, the target millions of times. The
// link (-Wl,--wrap) sends the loop's calls here, which give it the one type every time.
extern "C" Uint32 __real_SDL_RegisterEvents(int count);   // NOLINT(bugprone-reserved-identifier)
extern "C" Uint32 __wrap_SDL_RegisterEvents(int count) {  // NOLINT(bugprone-reserved-identifier)
  if (count != 1) {
    return __real_SDL_RegisterEvents(count);
  }
  static const Uint32 wake = __real_SDL_RegisterEvents(1);
  return wake;
}

namespace {

using sunmirrors::FieldState;
using sunmirrors::fuzzing::Chunk;
using sunmirrors::fuzzing::Require;
using sunmirrors::fuzzing::Script;
using sunmirrors::fuzzing::Sent;

constexpr int SmallestSide = 16;
constexpr int LargestSide = 400;
constexpr int Outside = 16;  // pointer places reach this far past the window's edges
constexpr std::size_t MostSent = 160;

const std::string& FontPath() {
  static const std::string path = sunmirrors::Font::Find().Path();
  return path;
}

SDL_Point ReadSize(FuzzedDataProvider& in) {
  return {in.ConsumeIntegralInRange(SmallestSide, LargestSide),
          in.ConsumeIntegralInRange(SmallestSide, LargestSide)};
}

// Whole pixels mostly; a scaled output tells of places between them.
float ReadPlace(FuzzedDataProvider& in, int extent) {
  const int whole = in.ConsumeIntegralInRange(-Outside, extent + Outside);
  return static_cast<float>(whole) + static_cast<float>(in.ConsumeIntegralInRange(0, 3)) / 4;
}

SDL_Event WindowEvent(SDL_EventType type, SDL_Point size = {0, 0}) {
  SDL_Event event{};
  event.type = type;
  event.window.windowID = 1;
  event.window.data1 = size.x;
  event.window.data2 = size.y;
  return event;
}

SDL_Event KeyEvent(SDL_Keycode key, bool down) {
  SDL_Event event{};
  event.type = down ? SDL_EVENT_KEY_DOWN : SDL_EVENT_KEY_UP;
  event.key.key = key;
  event.key.down = down;
  event.key.scancode = key == SDLK_ESCAPE ? SDL_SCANCODE_ESCAPE : SDL_SCANCODE_UNKNOWN;
  return event;
}

// Esc, keys that type a character, and keys whose code only ends like Esc's.
SDL_Keycode ReadKey(FuzzedDataProvider& in) {
  static constexpr std::array<SDL_Keycode, 8> Keys{
      SDLK_ESCAPE, SDLK_A,  SDLK_RETURN,       SDLK_SPACE,
      SDLK_DELETE, SDLK_F1, SDLK_ESCAPE + 256, SDLK_SCANCODE_MASK | SDLK_ESCAPE};
  if (in.ConsumeBool()) {
    return Keys[in.ConsumeIntegralInRange<std::size_t>(0, Keys.size() - 1)];
  }
  return in.ConsumeIntegral<SDL_Keycode>();
}

Sent Pointer(FuzzedDataProvider& in, SDL_Point window, bool press) {
  Sent sent;
  const float x = ReadPlace(in, window.x);
  const float y = ReadPlace(in, window.y);
  if (press) {
    sent.kind = Sent::Kind::Press;
    sent.event.type = SDL_EVENT_MOUSE_BUTTON_DOWN;
    sent.event.button.button = in.ConsumeIntegralInRange<Uint8>(1, 6);
    sent.event.button.down = true;
    sent.event.button.clicks = 1;
    sent.event.button.x = x;
    sent.event.button.y = y;
  } else {
    sent.kind = Sent::Kind::Motion;
    sent.event.type = SDL_EVENT_MOUSE_MOTION;
    sent.event.motion.state = in.ConsumeIntegralInRange<SDL_MouseButtonFlags>(0, 31);
    sent.event.motion.x = x;
    sent.event.motion.y = y;
  }
  // The window appearing or moving under a resting pointer is no move.
  sent.moves = in.ConsumeIntegralInRange(0, 7) != 0;
  return sent;
}

Sent Other(FuzzedDataProvider& in, SDL_Point window) {
  Sent sent;
  switch (in.ConsumeIntegralInRange(0, 4)) {
    case 0:
      sent.event.type = SDL_EVENT_MOUSE_WHEEL;
      sent.event.wheel.y = in.ConsumeBool() ? 1.0F : -1.0F;
      sent.event.wheel.mouse_x = ReadPlace(in, window.x);
      sent.event.wheel.mouse_y = ReadPlace(in, window.y);
      break;
    case 1:
      sent.event.type = SDL_EVENT_MOUSE_BUTTON_UP;
      sent.event.button.button = SDL_BUTTON_LEFT;
      sent.event.button.x = ReadPlace(in, window.x);
      sent.event.button.y = ReadPlace(in, window.y);
      break;
    case 2:
      sent.event = KeyEvent(ReadKey(in), false);
      break;
    case 3:
      sent.event = WindowEvent(in.ConsumeBool() ? SDL_EVENT_WINDOW_FOCUS_GAINED
                                                : SDL_EVENT_WINDOW_MOUSE_ENTER);
      break;
    default:
      sent.event.type = SDL_EVENT_FINGER_DOWN;
      break;
  }
  return sent;
}

Sent Of(Sent::Kind kind, const SDL_Event& event, SDL_Point size = {0, 0}) {
  Sent sent;
  sent.kind = kind;
  sent.event = event;
  sent.size = size;
  return sent;
}

Sent Ending(int which) {
  if (which == 0) {
    return Of(Sent::Kind::Key, KeyEvent(SDLK_ESCAPE, true));
  }
  return Of(Sent::Kind::Quit,
            WindowEvent(which == 1 ? SDL_EVENT_QUIT : SDL_EVENT_WINDOW_CLOSE_REQUESTED));
}

Script ReadScript(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  Script script;
  script.window = ReadSize(in);
  script.first_before_loop = in.ConsumeBool();
  script.last = Ending(in.ConsumeIntegralInRange(0, 2));
  SDL_Point window = script.window;
  Chunk chunk;
  std::size_t count = 0;
  const auto end_chunk = [&](bool while_drawing, int held) {
    script.chunks.push_back(std::move(chunk));
    chunk = Chunk{};
    chunk.while_drawing = while_drawing;
    chunk.held = held;
  };
  // A chunk that changes a size is sent only at rest, and ends there.
  const auto add_change = [&](const Sent& sent) {
    chunk.while_drawing = false;
    chunk.sent.push_back(sent);
    end_chunk(false, 0);
  };
  while (in.remaining_bytes() > 0 && count++ < MostSent) {
    switch (in.ConsumeIntegralInRange(0, 12)) {
      case 0:
      case 1:
      case 2:
        chunk.sent.push_back(Pointer(in, window, false));
        break;
      case 3:
        chunk.sent.push_back(Pointer(in, window, true));
        break;
      case 4:
        chunk.sent.push_back(Of(Sent::Kind::Key, KeyEvent(ReadKey(in), true)));
        break;
      case 5:
        chunk.sent.push_back(Other(in, window));
        break;
      case 6:
        if (in.ConsumeBool()) {
          chunk.sent.push_back(Of(Sent::Kind::Expose, WindowEvent(SDL_EVENT_WINDOW_EXPOSED)));
        } else {
          // A new scale of the output, at scale 1 still: the loop fits the canvas again.
          add_change(
              Of(Sent::Kind::Resize, WindowEvent(SDL_EVENT_WINDOW_DISPLAY_SCALE_CHANGED), window));
        }
        break;
      case 7: {
        window = ReadSize(in);
        Sent sent = Of(Sent::Kind::Resize, WindowEvent(SDL_EVENT_WINDOW_PIXEL_SIZE_CHANGED, window),
                       window);
        sent.screen_follows = in.ConsumeBool();
        sent.logical_first = in.ConsumeBool();
        add_change(sent);
        break;
      }
      case 8:
        add_change(Of(Sent::Kind::ScreenChange, {}, ReadSize(in)));
        break;
      case 9:
        // Alone in its chunk: a quit sent before it must not read the display as lost.
        if (!chunk.sent.empty()) {
          end_chunk(false, 0);
        }
        add_change(Of(Sent::Kind::Lost, WindowEvent(SDL_EVENT_QUIT)));
        break;
      case 10:
        chunk.sent.push_back(Ending(in.ConsumeIntegralInRange(1, 2)));
        break;
      default: {
        const bool while_drawing = in.ConsumeBool();
        end_chunk(while_drawing, in.ConsumeIntegralInRange(0, 3));
        break;
      }
    }
  }
  if (!chunk.sent.empty()) {
    script.chunks.push_back(std::move(chunk));
  }
  return script;
}

// Bit for bit, so that two NaNs are the same.
bool Same(double a, double b) {
  return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

// What the order of the frames decides: the mirrors' angles and where each last changed.
bool SameField(const FieldState& a, const FieldState& b) {
  return a.TWidth == b.TWidth && a.THeight == b.THeight && a.XX == b.XX &&
         std::bit_cast<std::uint32_t>(a.YY) == std::bit_cast<std::uint32_t>(b.YY) &&
         Same(a.Theta1, b.Theta1) && Same(a.Theta2, b.Theta2) && Same(a.Theta3, b.Theta3) &&
         Same(a.OldTheta1, b.OldTheta1) && Same(a.OldTheta2, b.OldTheta2) &&
         Same(a.OldTheta3, b.OldTheta3) && Same(a.OldX1, b.OldX1) && Same(a.OldY1, b.OldY1) &&
         Same(a.OldX2, b.OldX2) && Same(a.OldY2, b.OldY2) && Same(a.OldX3, b.OldX3) &&
         Same(a.OldY3, b.OldY3);
}

std::unique_ptr<sunmirrors::ScaledSurface> NewSurface(SDL_Point size) {
  auto surface = std::make_unique<sunmirrors::ScaledSurface>(
      size.x, size.y, 1.0, sunmirrors::Font(FontPath(), sunmirrors::PrintLineHeight));
  surface->SetScreenSize(size.x, size.y);
  return surface;
}

// The same input on a fresh Form1, handled one event after another as it was sent.
class Replay {
 public:
  explicit Replay(const Script& script) : window_(script.window), screen_(script.window) {
    auto owned = NewSurface(window_);
    surface_ = owned.get();
    form_ = std::make_unique<sunmirrors::Form1>(std::move(owned));
    form_->Form_Initialize();
    // The loop starts by reading the window and the screen as they are by then.
    std::size_t chunk = 0;
    if (script.first_before_loop && !script.chunks.empty()) {
      for (const Sent& sent : script.chunks[0].sent) {
        if (sent.kind == Sent::Kind::Resize) {
          window_ = sent.size;
          screen_ = sent.screen_follows ? sent.size : screen_;
        } else if (sent.kind == Sent::Kind::ScreenChange) {
          screen_ = sent.size;
        }
      }
    }
    surface_->FitCanvas(window_.x, window_.y, 1.0);
    surface_->SetScreenSize(screen_.x, screen_.y);
    for (; chunk < script.chunks.size() && !status_; ++chunk) {
      for (const Sent& sent : script.chunks[chunk].sent) {
        if (Handle(sent)) {
          break;
        }
      }
    }
    if (!status_) {
      Handle(script.last);
    }
  }

  int Status() const { return *status_; }
  const std::vector<FieldState>& Fields() const { return fields_; }
  sunmirrors::CanvasSurface& Canvas() { return surface_->Canvas(); }
  const FieldState& Field() const { return form_->Field(); }

 private:
  // True once the loop is to end.
  bool Handle(const Sent& sent) {
    switch (sent.kind) {
      case Sent::Kind::Motion:
      case Sent::Kind::Press:
        if (sent.moves) {
          fields_.push_back(form_->Field());
          const SDL_FPoint at = sunmirrors::fuzzing::Place(sent);
          if (sent.kind == Sent::Kind::Motion) {
            form_->Form_MouseMove(0, 0, std::floor(at.x), std::floor(at.y));
          } else {
            form_->Form_MouseDown(0, 0, std::floor(at.x), std::floor(at.y));
          }
        }
        break;
      case Sent::Kind::Key:
        if (sent.event.type == SDL_EVENT_KEY_DOWN && sent.event.key.key == SDLK_ESCAPE) {
          status_ = 0;
        }
        break;
      case Sent::Kind::Resize:
        window_ = sent.size;
        screen_ = sent.screen_follows ? sent.size : screen_;
        // Once for each event SDL was given, as the loop fits the canvas for each.
        for (int i = sent.logical_first ? 2 : 1; i > 0; --i) {
          surface_->FitCanvas(window_.x, window_.y, 1.0);
          surface_->SetScreenSize(screen_.x, screen_.y);
        }
        break;
      case Sent::Kind::ScreenChange:
        screen_ = sent.size;
        surface_->SetScreenSize(screen_.x, screen_.y);
        break;
      case Sent::Kind::Lost:
        status_ = 1;
        break;
      case Sent::Kind::Quit:
        status_ = 0;
        break;
      default:
        break;
    }
    return status_.has_value();
  }

  SDL_Point window_;
  SDL_Point screen_;
  sunmirrors::ScaledSurface* surface_ = nullptr;  // the form owns it
  std::unique_ptr<sunmirrors::Form1> form_;
  std::vector<FieldState> fields_;
  std::optional<int> status_;
};

void CheckSamePicture(sunmirrors::CanvasSurface& drawn, sunmirrors::CanvasSurface& expected) {
  Require(drawn.Width() == expected.Width() && drawn.Height() == expected.Height(),
          "the loop's canvas is not the size the replay's is");
  const SDL_Surface& a = drawn.Pixels();
  const SDL_Surface& b = expected.Pixels();
  for (int y = 0; y < a.h; ++y) {
    const auto* row_a =
        static_cast<const Uint8*>(a.pixels) + static_cast<std::ptrdiff_t>(y) * a.pitch;
    const auto* row_b =
        static_cast<const Uint8*>(b.pixels) + static_cast<std::ptrdiff_t>(y) * b.pitch;
    if (std::memcmp(row_a, row_b, static_cast<std::size_t>(a.w) * 4) != 0) {
      for (int x = 0; x < a.w; ++x) {
        if (drawn.PixelAt(x, y) != expected.PixelAt(x, y)) {
          std::fprintf(stderr, "event_loop_fuzz: first differing pixel at %d, %d\n", x, y);
          break;
        }
      }
      Require(false, "the loop's canvas differs from the replay's");
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
  // The loop listens for quit signals through the pipe the program makes first; the handlers
  // that come with it would take libFuzzer's place, so libFuzzer's (or none yet) are put back.
  std::array<struct sigaction, 3> kept{};
  constexpr std::array<int, 3> Signals{SIGINT, SIGTERM, SIGALRM};
  for (std::size_t i = 0; i < Signals.size(); ++i) {
    sigaction(Signals[i], nullptr, &kept[i]);
  }
  sunmirrors::EndOnQuitSignals();
  for (std::size_t i = 0; i < Signals.size(); ++i) {
    sigaction(Signals[i], &kept[i], nullptr);
  }
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (!SDL_Init(SDL_INIT_EVENTS)) {
    std::fprintf(stderr, "event_loop_fuzz: SDL cannot start its events: %s\n", SDL_GetError());
    std::abort();
  }
  FontPath();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const Script script = ReadScript(data, size);
  // Nothing an earlier input left in SDL's queue (the loop's wake-ups) is sent again.
  SDL_FlushEvents(SDL_EVENT_FIRST, SDL_EVENT_LAST);

  sunmirrors::fuzzing::RecordingDisplay display(script);
  const sunmirrors::fuzzing::RecordingWindow window(display);
  // As the program's main makes them.
  auto owned = NewSurface(script.window);
  sunmirrors::ScaledSurface& surface = *owned;
  sunmirrors::Form1 form(std::move(owned));
  form.Form_Initialize();
  display.Watch(surface, form);
  display.SendBeforeLoop();
  const int status = sunmirrors::RunEventLoop(display, window, surface, form);
  Require(display.Listened(), "the loop did not stop listening to the platform");

  Replay replay(script);
  Require(status == replay.Status(), status == 0 ? "the loop ended with 0 where 1 was due"
                                                 : "the loop ended with a status not due");
  Require(display.Frames() == replay.Fields().size(),
          display.Frames() < replay.Fields().size()
              ? "the loop drew fewer frames than pointer events came before Esc or a quit"
              : "the loop drew more frames than pointer events came before Esc or a quit");
  for (std::size_t i = 0; i < replay.Fields().size(); ++i) {
    Require(SameField(display.FieldsAtFrames()[i], replay.Fields()[i]),
            "a frame began with a field the frames before it, in order, do not leave");
  }
  Require(SameField(form.Field(), replay.Field()),
          "the last frame left a field other than the replay's");
  CheckSamePicture(surface.Canvas(), replay.Canvas());
  return 0;
}
