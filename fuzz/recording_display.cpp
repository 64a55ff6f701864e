/*
 * Plays a script of input to the event loop and aborts the process when the loop's answer breaks a
 * rule. Send notes what it expects and then pushes the event; Moves takes the expectation back,
 * BeforeDrawing pairs each frame with one move, and Present and PresentWhole copy pixels into a
 * model of the screen. Sleep closes the round: it compares that model with the canvas, then sends
 * the next chunk. Watch has to come before the loop draws, presents or sleeps, and SendBeforeLoop
 * before Listen, because the loop's filter changes what a push must return.
 */
#include "fuzz/recording_display.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace sunmirrors::fuzzing {
namespace {

// Floors instead of truncating: -0.5 becomes -1, where a bare cast would give 0 and move a pointer
// from just outside the window onto its first column.
int Whole(float place) {
  return static_cast<int>(std::floor(place));
}

// Rows are pitch bytes apart, which can be more than width times 4. The offset of 4 per pixel
// relies on the 32-bit check in CheckCanvas.
Uint32 PixelOf(const SDL_Surface& s, int x, int y) {
  Uint32 pixel = 0;
  const auto* row = static_cast<const Uint8*>(s.pixels) + static_cast<std::ptrdiff_t>(y) * s.pitch;
  std::memcpy(&pixel, row + static_cast<std::ptrdiff_t>(x) * 4, sizeof pixel);
  return pixel;
}

void Push(SDL_Event event, bool in_loop) {
  // In the loop every event goes through its filter, which keeps none in SDL's queue.
  const bool queued = SDL_PushEvent(&event);
  // SDL_PushEvent returns false for an event that a filter dropped, so the expected result flips:
  // true before the loop, false within it.
  Require(queued != in_loop, in_loop ? "an event went past the loop's filter into SDL's queue"
                                     : "SDL did not queue an event sent before the loop");
}

// EVENT_LOOP_FUZZ_SHOW=1 prints what is sent, to read a failing input by.
void Describe(const Sent& sent, const char* when) {
  // Read once per process. Unset, empty or starting with 0 means silent.
  static const bool showing = [] {
    const char* asked = std::getenv("EVENT_LOOP_FUZZ_SHOW");
    return asked != nullptr && *asked != '\0' && *asked != '0';
  }();
  if (!showing) {
    return;
  }
  // Indexed by Sent::Kind, so the order must follow the enum; at() throws for a kind that has no
  // name here.
  static constexpr std::array<const char*, 9> Names{"motion",       "press",         "key",
                                                    "resize",       "screen change", "expose",
                                                    "lost display", "quit",          "other"};
  const auto kind = static_cast<std::size_t>(sent.kind);
  const bool pointer = sent.kind == Sent::Kind::Motion || sent.kind == Sent::Kind::Press;
  std::fprintf(stderr, "sent %s: %s, SDL event 0x%x", when, Names.at(kind),
               static_cast<unsigned>(sent.event.type));
  if (pointer) {
    const SDL_FPoint at = Place(sent);
    std::fprintf(stderr, " at %g, %g%s", static_cast<double>(at.x), static_cast<double>(at.y),
                 sent.moves ? "" : " (not a move)");
  } else if (sent.kind == Sent::Kind::Key) {
    std::fprintf(stderr, " key 0x%x", static_cast<unsigned>(sent.event.key.key));
  } else if (sent.kind == Sent::Kind::Resize || sent.kind == Sent::Kind::ScreenChange) {
    std::fprintf(stderr, " %d x %d%s", sent.size.x, sent.size.y,
                 sent.screen_follows ? ", the screen too" : "");
  }
  std::fputc('\n', stderr);
}

}  // namespace

// Only for a motion or a press: any other kind would be read as a button event.
SDL_FPoint Place(const Sent& pointer) {
  if (pointer.kind == Sent::Kind::Motion) {
    return {pointer.event.motion.x, pointer.event.motion.y};
  }
  return {pointer.event.button.x, pointer.event.button.y};
}

// Returns only when the check holds, so the code after a call may rely on it, as the bounds in
// Copy do.
void Require(bool holds, const char* what) {
  if (!holds) {
    std::fprintf(stderr, "event_loop_fuzz: %s\n", what);
    std::abort();
  }
}

// Read from the display at every call, so a resize shows as soon as Send has stored it.
SDL_Point RecordingWindow::PixelSize() const {
  return display_.WindowSize();
}

// The script is kept by reference and must outlive the display.
RecordingDisplay::RecordingDisplay(const Script& script)
    : script_(script), window_(script.window), screen_(script.window) {}

void RecordingDisplay::Watch(ScaledSurface& surface, const Form1& form) {
  surface_ = &surface;
  form_ = &form;
}

// Uses up chunk 0, so the first Sleep goes on with chunk 1.
void RecordingDisplay::SendBeforeLoop() {
  if (script_.first_before_loop && !script_.chunks.empty()) {
    Send(script_.chunks[next_chunk_++], When::BeforeLoop);
  }
}

// The window is made, placed and shown before the loop runs: the loop never asks for these.
SDL_Rect RecordingDisplay::StartArea() const {
  Require(false, "the loop asked where the window goes");
  return {};
}

SDL_WindowFlags RecordingDisplay::WindowFlags() const {
  Require(false, "the loop asked for the window's flags");
  return 0;
}

void RecordingDisplay::Attach(SDL_Window& /*window*/) {
  Require(false, "the loop attached a window");
}

void RecordingDisplay::Show() {
  Require(false, "the loop showed the window");
}

// A null sink ends the listening but leaves listened_ set; Listened needs both, one start and one
// end.
void RecordingDisplay::Listen(InputSink* sink) {
  if (sink != nullptr) {
    Require(!listened_, "the loop listened twice");
    // What came before the loop was judged as the loop took it from SDL's queue.
    Require(unasked_.empty(), "a pointer event queued before the loop was never judged");
    listened_ = true;
  }
  sink_ = sink;
}

// Questions must come in the order of sending, since both queues are popped together. A motion
// sent to (12.7, -0.5) has to be asked about as (12, -1).
bool RecordingDisplay::Moves(const Input& pointer) {
  Require(!unasked_.empty(), "the platform was asked of a pointer event never sent");
  const Input& sent = unasked_.front();
  Require(pointer.kind == sent.kind && pointer.x == sent.x && pointer.y == sent.y,
          "the platform was asked of a pointer event other than the one sent (kind or place)");
  unasked_.pop_front();
  const bool moves = answers_.front();
  answers_.pop_front();
  return moves;
}

void RecordingDisplay::BeforeDrawing() {
  Require(sink_ != nullptr, "a frame was drawn while the loop was not listening");
  Require(frames_ < moves_sent_.size(), "a frame was drawn for no pointer event sent as a move");
  // A move sent while 3 presents had been made needs presents_ to be at least 4 by the time it is
  // drawn. Moves sent at rest or before the loop hold no count and skip this check.
  if (const auto presents = moves_sent_[frames_]) {
    Require(presents_ > *presents,
            "a pointer event that came while a batch was drawn was drawn before that batch was "
            "shown");
  }
  fields_.push_back(form_->Field());
  ++frames_;
  // Only the next chunk in line is looked at, so script order holds. A chunk marked for drawing
  // that no frame picks up is sent by Sleep instead.
  if (next_chunk_ < script_.chunks.size() && script_.chunks[next_chunk_].while_drawing) {
    Send(script_.chunks[next_chunk_++], When::WhileDrawing);
  }
}

void RecordingDisplay::CheckCanvas(const SDL_Surface& canvas) const {
  Require(SDL_BYTESPERPIXEL(canvas.format) == 4, "the canvas presented is not 32-bit");
  CanvasSurface& own = surface_->Canvas();
  Require(canvas.w == own.Width() && canvas.h == own.Height(),
          "what was presented is not the loop's canvas");
}

void RecordingDisplay::Copy(const SDL_Surface& canvas, const SDL_Rect& rect) {
  // The model only grows, each side on its own: 16 x 16 shown and a 20 x 10 canvas give 20 x 16. A
  // smaller canvas keeps the old row width.
  if (canvas.w > shown_width_ || canvas.h > shown_height_) {
    // A grown canvas: the screen has not shown its new part yet.
    const int width = std::max(canvas.w, shown_width_);
    const int height = std::max(canvas.h, shown_height_);
    std::vector<Uint32> shown(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    std::vector<std::uint8_t> reached(shown.size());
    // Copied row by row because the row width changes: with 16 growing to 20, the start of row 1
    // moves from index 16 to 20. The old sizes must stay in place until this is done.
    for (int y = 0; y < shown_height_; ++y) {
      const auto from = static_cast<std::ptrdiff_t>(y) * shown_width_;
      const auto to = static_cast<std::ptrdiff_t>(y) * width;
      std::copy_n(shown_.begin() + from, shown_width_, shown.begin() + to);
      std::copy_n(reached_.begin() + from, shown_width_, reached.begin() + to);
    }
    shown_ = std::move(shown);
    reached_ = std::move(reached);
    shown_width_ = width;
    shown_height_ = height;
  }
  for (int y = rect.y; y < rect.y + rect.h; ++y) {
    for (int x = rect.x; x < rect.x + rect.w; ++x) {
      const auto at = static_cast<std::size_t>(y) * static_cast<std::size_t>(shown_width_) +
                      static_cast<std::size_t>(x);
      shown_[at] = PixelOf(canvas, x, y);
      reached_[at] = 1;
    }
  }
}

void RecordingDisplay::Present(SDL_Surface& canvas, const std::vector<SDL_Rect>& rects) {
  Require(sink_ != nullptr, "presented while the loop was not listening");
  CheckCanvas(canvas);
  for (const SDL_Rect& r : rects) {
    // Copy does not clip, so the bounds are settled first. On a canvas 16 wide, x 10 with w 6 fits
    // and w 7 does not.
    Require(r.x >= 0 && r.y >= 0 && r.w > 0 && r.h > 0 && r.x + r.w <= canvas.w &&
                r.y + r.h <= canvas.h,
            "a rectangle presented is empty or leaves the canvas");
    Copy(canvas, r);
  }
  ++presents_;
}

void RecordingDisplay::PresentWhole(SDL_Surface& canvas) {
  Require(sink_ != nullptr, "presented while the loop was not listening");
  CheckCanvas(canvas);
  Copy(canvas, {0, 0, canvas.w, canvas.h});
  ++presents_;
}

// With held at 2 the answers are true, true, then false. The model and presents_ stay as they are,
// since the pixels were copied when presented.
bool RecordingDisplay::PresentPending(SDL_Surface& canvas) {
  CheckCanvas(canvas);
  if (held_ > 0) {
    --held_;
    return true;
  }
  return false;
}

void RecordingDisplay::CheckShown() {
  SDL_Surface& canvas = surface_->Canvas().Pixels();
  Require(canvas.w <= shown_width_ && canvas.h <= shown_height_,
          "the loop sleeps with part of its canvas never presented");
  for (int y = 0; y < canvas.h; ++y) {
    for (int x = 0; x < canvas.w; ++x) {
      const auto at = static_cast<std::size_t>(y) * static_cast<std::size_t>(shown_width_) +
                      static_cast<std::size_t>(x);
      // The reached flag is needed beside the colour: a pixel never presented is 0 in the model
      // and could match a canvas pixel of 0 by chance.
      Require(reached_[at] != 0 && shown_[at] == PixelOf(canvas, x, y),
              "the loop sleeps with something it drew not presented");
    }
  }
}

void RecordingDisplay::Sleep(int /*quit*/) {
  Require(sink_ != nullptr, "the loop slept while not listening");
  // At rest the loop has handled everything sent.
  Require(!ending_sent_, "the loop sleeps on after Esc or a quit");
  CheckShown();
  // Cleared before sending, so that it speaks only of the chunk sent below.
  wanted_ = false;
  if (next_chunk_ < script_.chunks.size()) {
    Send(script_.chunks[next_chunk_++], When::AtRest);
  } else {
    Send({{script_.last}}, When::AtRest);
  }
  // The loop's filter keeps every event from SDL's queue and puts one wake-up there; a platform
  // sleeps in SDL's wait, which that wake-up ends.
  const int queued = SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_EVENT_FIRST, SDL_EVENT_LAST);
  Require(queued <= 1, "more than one event waits in SDL's queue");
  // Takes the wake-up out, so that it cannot pass for the answer to a later chunk. If nothing sent
  // needs handling, an empty queue is fine.
  if (wanted_) {
    SDL_Event wake;
    Require(SDL_PeepEvents(&wake, 1, SDL_GETEVENT, SDL_EVENT_FIRST, SDL_EVENT_LAST) == 1,
            "nothing in SDL's queue would end the sleep for what was sent");
  }
}

void RecordingDisplay::Send(const Chunk& chunk, When when) {
  const bool in_loop = when != When::BeforeLoop;
  // Replaces whatever was left of the previous chunk's count.
  held_ = chunk.held;
  for (const Sent& sent : chunk.sent) {
    Describe(sent, when == When::BeforeLoop ? "before the loop"
                   : when == When::AtRest   ? "at rest"
                                            : "while drawing");
    // Only the key going down counts; releasing Esc does not end the loop.
    const bool esc = sent.kind == Sent::Kind::Key && sent.event.type == SDL_EVENT_KEY_DOWN &&
                     sent.event.key.key == SDLK_ESCAPE;
    ending_sent_ =
        ending_sent_ || esc || sent.kind == Sent::Kind::Quit || sent.kind == Sent::Kind::Lost;
    // What the loop has to handle; the rest it may drop.
    const bool pointer = sent.kind == Sent::Kind::Motion || sent.kind == Sent::Kind::Press;
    // Moves, Esc going down, resizes, screen changes, exposes, a lost display and quits need a
    // wake-up. Other keys, pointer events that are not moves and the Other kind do not.
    wanted_ = wanted_ || esc || (pointer && sent.moves) ||
              (!pointer && sent.kind != Sent::Kind::Key && sent.kind != Sent::Kind::Other);
    switch (sent.kind) {
      case Sent::Kind::Motion:
      case Sent::Kind::Press: {
        const SDL_FPoint at = Place(sent);
        // The expectation and its answer are stored before the push, because the loop's filter
        // runs inside it and calls Moves from there.
        unasked_.push_back(
            {sent.kind == Sent::Kind::Motion ? Input::Kind::Motion : Input::Kind::Press, 0, 0,
             Whole(at.x), Whole(at.y)});
        answers_.push_back(sent.moves);
        if (sent.moves) {
          moves_sent_.push_back(when == When::WhileDrawing ? std::optional(presents_)
                                                           : std::nullopt);
        }
        Push(sent.event, in_loop);
        Require(!in_loop || unasked_.empty(),
                "the platform was not asked of a pointer event as it came");
        break;
      }
      case Sent::Kind::Resize:
        // The new size is set before the push, so the loop already finds it when it handles the
        // event.
        window_ = sent.size;
        if (sent.screen_follows) {
          screen_ = sent.size;
        }
        if (sent.logical_first) {
          SDL_Event logical = sent.event;
          logical.type = SDL_EVENT_WINDOW_RESIZED;
          Push(logical, in_loop);
        }
        Push(sent.event, in_loop);
        break;
      case Sent::Kind::ScreenChange:
        screen_ = sent.size;
        // Before the loop listens the loop measures the screen as it starts.
        if (sink_ != nullptr) {
          // No SDL event is pushed for this kind; the sink is the only way the loop hears of it.
          sink_->Add({Input::Kind::ScreenChange});
        }
        break;
      case Sent::Kind::Lost:
        // Set before the push, so QuitStatus already gives 1 when the loop handles the event.
        lost_ = true;
        Push(sent.event, in_loop);
        break;
      default:
        Push(sent.event, in_loop);
        break;
    }
  }
}

}  // namespace sunmirrors::fuzzing
