// What an event asks of the frame cycle, as the loop keeps it until it is handled.
#pragma once

#include <cstdint>

namespace sunmirrors {

struct Input {
  enum class Kind : std::uint8_t {
    Motion,
    Press,
    Key,
    Quit,
    Exposed,
    Resized,
    ScreenChange,
  };
  Kind kind;
  std::int16_t code = 0;   // buttons held, the button pressed, or the key's character
  std::int16_t shift = 0;  // the modifiers as the event came
  int x = 0;               // where the pointer is, in whole pixels of the desktop
  int y = 0;
};

// Where a platform hands what the display told it alone (a change of its screens), in order with
// SDL's own events.
class InputSink {
 public:
  virtual void Add(const Input& input) = 0;

 protected:
  InputSink() = default;
  ~InputSink() = default;
  InputSink(const InputSink&) = default;
  InputSink& operator=(const InputSink&) = default;
  InputSink(InputSink&&) = default;
  InputSink& operator=(InputSink&&) = default;
};

}  // namespace sunmirrors
