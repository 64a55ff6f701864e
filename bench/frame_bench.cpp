// The cost of one frame on the canvas at three screen sizes. The pointer circles the target, so
// every frame changes every mirror's angle and runs all the erases: the expensive case. Beside it,
// its floor: the same frames' lines and points drawn by SDL's renderer with nothing else.
#include <SDL3/SDL.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <utility>
#include <vector>

#include "tests/support/recording_surface.h"
#include "window/canvas/canvas_surface.h"
#include "window/form1.h"

namespace sunmirrors {
namespace {

std::vector<std::pair<float, float>> CircleAround(int width, int height) {
  std::vector<std::pair<float, float>> path;
  constexpr int Steps = 720;
  const double radius = 0.3 * height;
  for (int i = 0; i < Steps; ++i) {
    const double a = 2 * 3.141592653589793 * i / Steps;
    path.emplace_back(static_cast<float>(std::lround(width / 2.0 + radius * std::cos(a))),
                      static_cast<float>(std::lround(height / 2.0 - radius * std::sin(a))));
  }
  return path;
}

void Frame(benchmark::State& state) {
  const auto width = static_cast<int>(state.range(0));
  const auto height = static_cast<int>(state.range(1));
  auto owned = std::make_unique<CanvasSurface>(width, height, Font::Find());
  CanvasSurface& canvas = *owned;
  Form1 form(std::move(owned));
  form.Form_Initialize();
  const auto path = CircleAround(width, height);
  std::size_t i = 0;
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): the benchmark loop
    const auto [x, y] = path[i++ % path.size()];
    form.Main(x, y, 0);
    // Everything drawn has reached the pixels, as the window needs before it copies them.
    benchmark::DoNotOptimize(canvas.Pixels().pixels);
    benchmark::DoNotOptimize(canvas.TakeChangedTiles());
  }
  state.SetItemsProcessed(state.iterations());
}

struct RecordedFrames {
  int pen = 1;
  std::vector<Call> start;  // Form_Initialize's calls
  std::vector<std::vector<Call>> frames;
};

RecordedFrames Record(int width, int height) {
  auto owned = std::make_unique<RecordingSurface>(width, height);
  RecordingSurface& recording = *owned;
  Form1 form(std::move(owned));
  form.Form_Initialize();
  RecordedFrames recorded;
  recorded.start = recording.calls;
  for (const Call& call : recording.calls) {
    if (call.op == Call::Op::PenWidth) {
      recorded.pen = call.value;
    }
  }
  for (const auto& [x, y] : CircleAround(width, height)) {
    recording.calls.clear();
    form.Main(x, y, 0);
    recorded.frames.push_back(recording.calls);
  }
  return recorded;
}

void UseColour(SDL_Renderer* renderer, Colour colour) {
  SDL_SetRenderDrawColor(renderer, RedOf(colour), GreenOf(colour), BlueOf(colour),
                         SDL_ALPHA_OPAQUE);
}

// The least any canvas drawing these frames with SDL does: each segment as the pen's band of
// lines, the points in one fill per colour. The message strip is left out: on this path no ray
// reaches it, and the canvas leaves it as it is. `points` is only room, kept from frame to frame.
void DrawWithSdlAlone(SDL_Renderer* renderer, const std::vector<Call>& frame, int pen,
                      std::vector<SDL_FRect>& points) {
  points.clear();
  Colour points_colour = 0;
  auto fill_points = [&] {
    if (!points.empty()) {
      UseColour(renderer, points_colour);
      SDL_RenderFillRects(renderer, points.data(), static_cast<int>(points.size()));
      points.clear();
    }
  };
  const int low = -(pen - 1) / 2;
  for (const Call& call : frame) {
    if (call.op == Call::Op::Point) {
      if (call.colour != points_colour) {
        fill_points();
      }
      points_colour = call.colour;
      points.push_back({static_cast<float>(std::lround(call.x1) + low),
                        static_cast<float>(std::lround(call.y1) + low), static_cast<float>(pen),
                        static_cast<float>(pen)});
    } else if (call.op == Call::Op::Segment) {
      fill_points();
      UseColour(renderer, call.colour);
      const auto x1 = static_cast<int>(std::lround(call.x1));
      const auto y1 = static_cast<int>(std::lround(call.y1));
      const auto x2 = static_cast<int>(std::lround(call.x2));
      const auto y2 = static_cast<int>(std::lround(call.y2));
      const bool x_major = std::abs(x2 - x1) >= std::abs(y2 - y1);
      for (int offset = low; offset < low + pen; ++offset) {
        if (x_major) {
          SDL_RenderLine(renderer, static_cast<float>(x1), static_cast<float>(y1 + offset),
                         static_cast<float>(x2), static_cast<float>(y2 + offset));
        } else {
          SDL_RenderLine(renderer, static_cast<float>(x1 + offset), static_cast<float>(y1),
                         static_cast<float>(x2 + offset), static_cast<float>(y2));
        }
      }
    }
  }
  fill_points();
  // SDL queues a renderer's commands until it is flushed: the frame is drawn only here.
  SDL_FlushRenderer(renderer);
}

// A floor that drew other pixels would measure something else: after every frame once, both
// pictures must agree below the message strip.
bool DrawsTheCanvasPicture(const RecordedFrames& recorded, SDL_Renderer* renderer,
                           const SDL_Surface& pixels) {
  auto owned = std::make_unique<CanvasSurface>(pixels.w, pixels.h, Font::Find());
  CanvasSurface& canvas = *owned;
  Form1 form(std::move(owned));
  form.Form_Initialize();
  std::vector<SDL_FRect> points;
  DrawWithSdlAlone(renderer, recorded.start, recorded.pen, points);
  for (const auto& [x, y] : CircleAround(pixels.w, pixels.h)) {
    form.Main(x, y, 0);
  }
  for (const auto& frame : recorded.frames) {
    DrawWithSdlAlone(renderer, frame, recorded.pen, points);
  }
  const SDL_Surface& drawn = canvas.Pixels();
  auto row = [](const SDL_Surface& s, int y) {
    return static_cast<const Uint8*>(s.pixels) + static_cast<std::ptrdiff_t>(y) * s.pitch;
  };
  constexpr int BelowTheStrip = 32;
  for (int y = BelowTheStrip; y < pixels.h; ++y) {
    for (std::ptrdiff_t x = 0; x < pixels.w; ++x) {
      // Both ARGB8888; the alpha byte is not part of the picture.
      if (SDL_memcmp(row(drawn, y) + 4 * x, row(pixels, y) + 4 * x, 3) != 0) {
        return false;
      }
    }
  }
  return true;
}

void SdlAlone(benchmark::State& state) {
  const auto width = static_cast<int>(state.range(0));
  const auto height = static_cast<int>(state.range(1));
  const RecordedFrames recorded = Record(width, height);
  // The canvas's own pixels, so that both draw into memory laid out alike.
  CanvasSurface canvas(width, height, Font::Find());
  SDL_Surface& pixels = canvas.Pixels();
  const std::unique_ptr<SDL_Renderer, void (*)(SDL_Renderer*)> renderer(
      SDL_CreateSoftwareRenderer(&pixels), SDL_DestroyRenderer);
  if (!renderer) {
    state.SkipWithError(SDL_GetError());
    return;
  }
  SDL_SetRenderDrawBlendMode(renderer.get(), SDL_BLENDMODE_NONE);
  if (!DrawsTheCanvasPicture(recorded, renderer.get(), pixels)) {
    state.SkipWithError("SDL alone draws another picture than the canvas");
    return;
  }
  std::vector<SDL_FRect> points;
  std::size_t i = 0;
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): the benchmark loop
    DrawWithSdlAlone(renderer.get(), recorded.frames[i++ % recorded.frames.size()], recorded.pen,
                     points);
    benchmark::DoNotOptimize(pixels.pixels);
  }
  state.SetItemsProcessed(state.iterations());
}

void AtThreeSizes(benchmark::internal::Benchmark* sizes) {
  sizes->ArgNames({"width", "height"})
      ->Args({1024, 768})
      ->Args({1920, 1080})
      ->Args({3840, 2160})
      ->Unit(benchmark::kMicrosecond);
}

BENCHMARK(Frame)->Apply(AtThreeSizes);
BENCHMARK(SdlAlone)->Apply(AtThreeSizes);

}  // namespace
}  // namespace sunmirrors

BENCHMARK_MAIN();
