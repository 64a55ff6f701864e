// The message strip's deferred box. Every frame clears the strip with a black box and prints the
// same line there again: that changes no pixel, so the box waits until something else is drawn
// into it, and is dropped when that line comes.
#pragma once

#include <SDL3/SDL.h>

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "field/surface.h"
#include "window/canvas/rects.h"

namespace sunmirrors {

class StripDeferral {
 public:
  // A box about to be filled: true when it is the strip's black box, which then waits instead.
  bool Defers(const SDL_Rect& box, Colour colour);
  // The waiting box where a figure about to be drawn reaches it: the caller fills it first.
  std::optional<SDL_Rect> TakeWaitingUnder(const SDL_Rect& reach) {
    if (!waiting_ || !Meet(reach, *waiting_)) {
      return std::nullopt;
    }
    return std::exchange(waiting_, std::nullopt);
  }
  // A line about to be printed: true when it and the waiting box would draw the very pixels the
  // strip holds; the box is then dropped and the line need not be printed.
  bool Repeats(std::string_view text, Colour colour, const SDL_Rect& where);

  // A black box was filled.
  void FilledBlack(const SDL_Rect& box) { black_ = box; }
  // The area a black box covered that nothing has been drawn into since.
  const SDL_Rect& BlackArea() const { return black_; }
  // A line was printed over black: with the box that was black it is the strip.
  void PrintedOnBlack(const SDL_Rect& box, const SDL_Rect& where, std::string_view text,
                      Colour colour);
  // A figure reached this far. Every figure does: here, so that it costs no call.
  void Drawn(const SDL_Rect& figure) {
    if (Meet(figure, black_)) {
      black_ = {0, 0, 0, 0};
    }
    if (strip_ && Meet(figure, strip_->box)) {
      strip_.reset();
    }
  }
  // The canvas was made again: what the strip held is not known to be there.
  void Forget() { strip_.reset(); }

 private:
  struct Strip {
    SDL_Rect box;
    SDL_Rect text;  // where the line landed
    std::string line;
    Colour colour;
  };
  SDL_Rect black_{0, 0, 0, 0};
  std::optional<Strip> strip_;
  std::optional<SDL_Rect> waiting_;  // the strip's box asked for again, not drawn yet
};

}  // namespace sunmirrors
