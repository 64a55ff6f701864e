/*
 * Runs a Form1 on a CanvasSurface through the given steps, then reads the surface back pixel by
 * pixel into an Image.
 */
#include "tests/xserver/replay.h"

#include <memory>
#include <utility>

#include "window/canvas/canvas_surface.h"
#include "window/form1.h"

namespace sunmirrors::testing_x {

Image Replay(int width, int height, const std::vector<Step>& steps) {
  auto owned = std::make_unique<CanvasSurface>(width, height, Font::Find());
  // The form takes the surface over on the next line, so this reference is taken first; it is
  // valid only while the form keeps the surface alive.
  CanvasSurface& canvas = *owned;
  Form1 form(std::move(owned));
  form.Form_Initialize();
  int screen_width = width;
  int screen_height = height;
  for (const Step& step : steps) {
    if (const auto* move = std::get_if<Move>(&step)) {
      form.Main(static_cast<float>(move->x), static_cast<float>(move->y), 0);
    } else {
      const auto& screen = std::get<NewScreen>(step);
      canvas.GrowTo(screen.width, screen.height);
      canvas.SetScreenSize(screen.width, screen.height);
      screen_width = screen.width;
      screen_height = screen.height;
    }
  }
  Image image{screen_width, screen_height, {}};
  image.pixels.reserve(static_cast<std::size_t>(screen_width) *
                       static_cast<std::size_t>(screen_height));
  // Row by row from the top, so (x, y) lands at y * screen_width + x: with width 4, (1, 2) is at
  // 9.
  for (int y = 0; y < screen_height; ++y) {
    for (int x = 0; x < screen_width; ++x) {
      image.pixels.push_back(canvas.PixelAt(x, y));
    }
  }
  return image;
}

}  // namespace sunmirrors::testing_x
