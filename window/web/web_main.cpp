// sunmirrors in a browser tab: the entry points the page calls. The page keeps the session's
// handle and calls in for every event; nothing runs between events.
#include <cstdint>
#include <memory>

#include "window/web/web_font.h"
#include "window/web/web_session.h"

namespace {

using sunmirrors::WebSession;

sunmirrors::Viewport ViewportOf(int width, int height, double ratio) {
  return {width, height, ratio > 0 ? ratio : 1};
}

}  // namespace

extern "C" {

// The page owns the session from here on; the tab's life is the session's.
WebSession* sunmirrors_start(int width, int height, double ratio) {
  return std::make_unique<WebSession>(ViewportOf(width, height, ratio), sunmirrors::EmbeddedFont)
      .release();
}

void sunmirrors_move(WebSession* session, float x, float y, int buttons) {
  session->Move(x, y, static_cast<std::int16_t>(buttons));
}

void sunmirrors_press(WebSession* session, int button, float x, float y) {
  session->Press(static_cast<std::int16_t>(button), x, y);
}

void sunmirrors_key(WebSession* session, int code) {
  session->Key(static_cast<std::int16_t>(code));
}

void sunmirrors_resize(WebSession* session, int width, int height, double ratio) {
  session->Resize(ViewportOf(width, height, ratio));
}

int sunmirrors_ended(WebSession* session) {
  return session->Ended() ? 1 : 0;
}

std::int32_t sunmirrors_frames(WebSession* session) {
  return session->Frames();
}

const sunmirrors::ShownPixels* sunmirrors_show(WebSession* session) {
  return &session->Show();
}

}  // extern "C"
