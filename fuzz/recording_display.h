// A display of the fuzz target's own behind the platform face: it sends the frame cycle what a
// script says, a chunk each time the loop sleeps (or, for some chunks, while it draws), and
// records and checks what the loop does with it: which pointer events it asks about, the frames
// it draws, what it presents.
#pragma once

#include <SDL3/SDL.h>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

#include "field/field_state.h"
#include "window/canvas/scaled_surface.h"
#include "window/form1.h"
#include "window/frame/window_pixels.h"
#include "window/platform/input.h"
#include "window/platform/platform.h"

namespace sunmirrors::fuzzing {

// Ends the process with the message when a check fails.
void Require(bool holds, const char* what);

// One thing the display sends.
struct Sent {
  enum class Kind : std::uint8_t {
    Motion,        // the pointer moved
    Press,         // a button went down
    Key,           // a key went down or up
    Resize,        // the window's buffer took `size` (the same, for a new scale or a resize alone)
    ScreenChange,  // the screen took `size`, told to the platform alone
    Expose,        // the window must be drawn again
    Lost,          // the display went away: SDL says quit
    Quit,          // SDL says quit, or the window's close button was pressed
    Other,         // what the frame cycle has no use for: wheel steps, releases, focus
  };
  Kind kind = Kind::Other;
  SDL_Event event{};      // what SDL is given; none for a screen change
  bool moves = true;      // a pointer event: whether the platform calls it a move
  SDL_Point size{0, 0};   // a resize's or a screen change's new size
  bool screen_follows{};  // a resize: the screen takes the window's new size too
  bool logical_first{};   // a resize: SDL tells of the logical size first
};

// Where a motion or a press puts the pointer.
SDL_FPoint Place(const Sent& pointer);

// What the display sends in one go. A chunk ends at a resize, a screen change and a lost display:
// the loop reads the size when it handles the event, so nothing may change it until then.
struct Chunk {
  std::vector<Sent> sent;
  bool while_drawing = false;  // sent at the next frame's BeforeDrawing, not when the loop sleeps
  int held = 0;                // presents the compositor keeps for this many PresentPending calls
};

struct Script {
  SDL_Point window{16, 16};        // the window's and the screen's size at the start
  bool first_before_loop = false;  // the first chunk comes before the loop has started
  std::vector<Chunk> chunks;
  Sent last;  // sent once the chunks are used up: Esc or a quit
};

// The size the frame cycle reads of the window: the display's, at scale 1.
class RecordingDisplay;
class RecordingWindow final : public WindowPixels {
 public:
  explicit RecordingWindow(const RecordingDisplay& display) : display_(display) {}
  SDL_Point PixelSize() const override;
  double PixelScale() const override { return 1.0; }

 private:
  const RecordingDisplay& display_;
};

class RecordingDisplay final : public Platform {
 public:
  explicit RecordingDisplay(const Script& script);

  // What the checks read: the loop's surface and form.
  void Watch(ScaledSurface& surface, const Form1& form);
  // The first chunk, into SDL's queue before the loop takes events through its filter.
  void SendBeforeLoop();

  SDL_Point WindowSize() const { return window_; }
  std::size_t Frames() const { return frames_; }
  // The field as each frame began to be drawn: as the frame before it left it.
  const std::vector<FieldState>& FieldsAtFrames() const { return fields_; }
  bool Listened() const { return listened_ && sink_ == nullptr; }

  SDL_Rect StartArea() const override;
  SDL_WindowFlags WindowFlags() const override;
  void Attach(SDL_Window& window) override;
  void Show() override;
  SDL_Point ScreenSize() const override { return screen_; }
  double CoordinateScale() const override { return 1.0; }
  SDL_Point PixelSize() const override { return window_; }
  PixelLender CanvasMemory() const override { return {}; }
  void Listen(InputSink* sink) override;
  bool Moves(const Input& pointer) override;
  void BeforeDrawing() override;
  void Present(SDL_Surface& canvas, const std::vector<SDL_Rect>& rects) override;
  void PresentWhole(SDL_Surface& canvas) override;
  bool PresentPending(SDL_Surface& canvas) override;
  void Sleep(int quit) override;
  int QuitStatus() const override { return lost_ ? 1 : 0; }

 private:
  enum class When : std::uint8_t { BeforeLoop, AtRest, WhileDrawing };
  void Send(const Chunk& chunk, When when);
  void CheckCanvas(const SDL_Surface& canvas) const;
  void Copy(const SDL_Surface& canvas, const SDL_Rect& rect);
  // At rest everything the loop drew is on screen.
  void CheckShown();

  const Script& script_;
  std::size_t next_chunk_ = 0;
  bool ending_sent_ = false;  // Esc or a quit
  bool wanted_ = false;       // what was sent since the loop last slept needs handling
  SDL_Point window_;
  SDL_Point screen_;
  bool lost_ = false;
  InputSink* sink_ = nullptr;
  bool listened_ = false;
  ScaledSurface* surface_ = nullptr;
  const Form1* form_ = nullptr;

  // Pointer events sent, not yet asked about, and the answers Moves is to give.
  std::deque<Input> unasked_;
  std::deque<bool> answers_;
  // For every pointer event called a move, in order: the presents made when it was sent, where it
  // came while a batch was drawn (it may only be drawn once that batch is shown).
  std::vector<std::optional<std::size_t>> moves_sent_;
  std::size_t frames_ = 0;
  std::vector<FieldState> fields_;
  std::size_t presents_ = 0;
  int held_ = 0;

  // What the screen shows, as the presents put it there, and which of its pixels they reached.
  int shown_width_ = 0;
  int shown_height_ = 0;
  std::vector<Uint32> shown_;
  std::vector<std::uint8_t> reached_;
};

}  // namespace sunmirrors::fuzzing
