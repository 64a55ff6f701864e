/*
 * Compares a black box and line with the strip PrintedOnBlack last recorded: Defers holds a
 * matching box back, and Repeats drops it if the line matches too.
 */
#include "window/canvas/strip_deferral.h"

#include "field/palette.h"
#include "window/canvas/rects.h"

#include <utility>

namespace sunmirrors {

bool StripDeferral::Defers(const SDL_Rect& box, Colour colour) {
  if (colour != Black || !strip_ || waiting_ || !SDL_RectsEqual(&box, &strip_->box)) {
    return false;
  }
  waiting_ = box;
  return true;
}

bool StripDeferral::Repeats(std::string_view text, Colour colour, const SDL_Rect& where) {
  // On a mismatch the box stays waiting, for TakeWaitingUnder to hand over when a figure reaches
  // it.
  if (!waiting_ || !strip_ || strip_->line != text || strip_->colour != colour ||
      !SDL_RectsEqual(&where, &strip_->text)) {
    return false;
  }
  waiting_.reset();
  return true;
}

void StripDeferral::PrintedOnBlack(const SDL_Rect& box, const SDL_Rect& where,
                                   std::string_view text, Colour colour) {
  strip_ = Strip{box, where, std::string(text), colour};
}

}  // namespace sunmirrors
