// The cost of one frame on the canvas at three screen sizes. The pointer circles the target, so
// every frame changes every mirror's angle and runs all the erases: the expensive case.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "window/form1.h"
#include "window/sdl/canvas_surface.h"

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
    canvas.TakeChangedRect();
  }
  state.SetItemsProcessed(state.iterations());
}

BENCHMARK(Frame)
    ->ArgNames({"width", "height"})
    ->Args({1024, 768})
    ->Args({1920, 1080})
    ->Args({3840, 2160})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace sunmirrors

BENCHMARK_MAIN();
