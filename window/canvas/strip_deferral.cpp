#include "window/canvas/strip_deferral.h"

#include "field/palette.h"
#include "window/canvas/rects.h"

#include <utility>

namespace sunmirrors {

bool StripDeferral::Defers(const SDL_Rect& box, Colour colour) {
  if (colour != Black || !strip_ || waiting_ || SDL_RectEquals(&box, &strip_->box) == SDL_FALSE) {
    return false;
  }
  waiting_ = box;
  return true;
}

std::optional<SDL_Rect> StripDeferral::TakeWaitingUnder(const SDL_Rect& reach) {
  if (!waiting_ || !Meet(reach, *waiting_)) {
    return std::nullopt;
  }
  return std::exchange(waiting_, std::nullopt);
}

bool StripDeferral::Repeats(std::string_view text, Colour colour, const SDL_Rect& where) {
  if (!waiting_ || !strip_ || strip_->line != text || strip_->colour != colour ||
      SDL_RectEquals(&where, &strip_->text) == SDL_FALSE) {
    return false;
  }
  waiting_.reset();
  return true;
}

void StripDeferral::PrintedOnBlack(const SDL_Rect& box, const SDL_Rect& where,
                                   std::string_view text, Colour colour) {
  strip_ = Strip{box, where, std::string(text), colour};
}

void StripDeferral::Drawn(const SDL_Rect& figure) {
  if (Meet(figure, black_)) {
    black_ = {0, 0, 0, 0};
  }
  if (strip_ && Meet(figure, strip_->box)) {
    strip_.reset();
  }
}

}  // namespace sunmirrors
