// Fuzzes the layout and the frame: the input picks a screen size from 1 x 1 to 32767 x 32767 and a
// run of pointer moves and presses anywhere in float range, keys and screen size changes. Small
// screens are drawn on the real canvas, large ones on the recording surface. Every field must
// keep the value the layout gives it, computed here in wide integers.
#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>

#include "field/field_state.h"
#include "tests/support/recording_surface.h"
#include "window/canvas/canvas_surface.h"
#include "window/canvas/font.h"
#include "window/form1.h"

namespace {

using sunmirrors::CanvasSurface;
using sunmirrors::FieldState;

constexpr int CanvasLimit = 200;  // screens up to this size are drawn in pixels

std::string& FontPath() {
  static std::string path = sunmirrors::Font::Find().Path();
  return path;
}

void Require(bool holds, const char* what, long value) {
  if (!holds) {
    std::fprintf(stderr, "frame_fuzz: %s (value %ld)\n", what, value);
    std::abort();
  }
}

// The layout as the start-up size defines it, and the target as the last-read size does.
void CheckField(const FieldState& f, long start_width, long start_height, long width, long height) {
  const long centre = start_width / 2;
  const long pivot_y = start_height - 150;
  Require(f.MirrorSize == 50, "MirrorSize changed", f.MirrorSize);
  Require(f.RefMirrorX1 == centre, "RefMirrorX1 is not the start centre", f.RefMirrorX1);
  Require(f.MirrorX2 == centre - 125, "MirrorX2 is off", f.MirrorX2);
  Require(f.MirrorX3 == centre + 125, "MirrorX3 is off", f.MirrorX3);
  Require(f.RefMirrorY1 == pivot_y && f.MirrorY2 == pivot_y && f.MirrorY3 == pivot_y,
          "a pivot's y is off", f.RefMirrorY1);
  Require(f.TWidth == width, "TWidth is not the screen width", f.TWidth);
  Require(f.THeight == height, "THeight is not the screen height", f.THeight);
  Require(f.XX == width / 2, "XX is not the centre", f.XX);
  const long half_height = height / 2;
  Require(f.YY == static_cast<float>(half_height), "YY is not the centre", static_cast<long>(f.YY));
  for (const double angle : {f.Theta1, f.Theta2, f.Theta3, f.ThetaA, f.ThetaB}) {
    Require(std::isfinite(angle), "an angle is not finite", 0);
  }
}

float Position(FuzzedDataProvider& in, int extent) {
  // Mostly the whole pixels a window reports, near or far off the screen; sometimes any float.
  if (in.ConsumeBool()) {
    return static_cast<float>(in.ConsumeIntegralInRange(-2 * extent, 3 * extent));
  }
  return in.ConsumeFloatingPoint<float>();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  const int start_width = in.ConsumeIntegralInRange(1, 32767);
  const int start_height = in.ConsumeIntegralInRange(1, 32767);

  CanvasSurface* canvas = nullptr;
  sunmirrors::RecordingSurface* recording = nullptr;
  std::unique_ptr<sunmirrors::Surface> surface;
  if (start_width <= CanvasLimit && start_height <= CanvasLimit) {
    auto owned = std::make_unique<CanvasSurface>(start_width, start_height,
                                                 sunmirrors::Font(FontPath(), 13));
    canvas = owned.get();
    surface = std::move(owned);
  } else {
    auto owned = std::make_unique<sunmirrors::RecordingSurface>(start_width, start_height);
    recording = owned.get();
    surface = std::move(owned);
  }
  sunmirrors::Form1 form(std::move(surface));
  form.Form_Initialize();
  int width = start_width;
  int height = start_height;
  CheckField(form.Field(), start_width, start_height, width, height);

  bool ended = false;
  for (int event = 0; event < 64 && in.remaining_bytes() > 0 && !ended; ++event) {
    switch (in.ConsumeIntegralInRange(0, 4)) {
      case 0:
      case 1: {
        const float x = Position(in, width);
        const float y = Position(in, height);
        form.Form_MouseMove(in.ConsumeIntegral<std::int16_t>(), 0, x, y);
        break;
      }
      case 2: {
        const float x = Position(in, width);
        const float y = Position(in, height);
        form.Form_MouseDown(in.ConsumeIntegral<std::int16_t>(), 0, x, y);
        break;
      }
      case 3: {
        const auto key = in.ConsumeIntegral<std::int16_t>();
        form.Form_KeyPress(key);
        ended = key == 27;
        break;
      }
      default:
        // The screen changes size under the running program.
        width = in.ConsumeIntegralInRange(1, 32767);
        height = in.ConsumeIntegralInRange(1, 32767);
        if (canvas != nullptr) {
          canvas->SetScreenSize(width, height);
        } else {
          recording->SetScreenSize(width, height);
        }
        // Only the next frame reads the new size.
        form.Form_MouseMove(0, 0, Position(in, width), Position(in, height));
        break;
    }
    CheckField(form.Field(), start_width, start_height, width, height);
    if (canvas != nullptr) {
      for (const SDL_Rect& changed : canvas->TakeChangedTiles()) {
        Require(changed.x >= 0 && changed.y >= 0 && changed.w > 0 && changed.h > 0 &&
                    changed.x + changed.w <= canvas->Width() &&
                    changed.y + changed.h <= canvas->Height(),
                "a changed tile leaves the canvas", changed.x);
      }
    } else {
      recording->calls.clear();
    }
  }
  return 0;
}
