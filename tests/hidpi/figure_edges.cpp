/*
 * Runs the real form over a list of moves on a surface that draws each figure twice, once in its
 * colour on the canvas and once in white on a scratch canvas. After each segment, box or point the
 * scratch canvas is scanned for the figure's edge, which is added to one mask, and is then wiped
 * black. The picture therefore builds up as usual while each figure's edge is found as if it stood
 * alone. Text goes to the canvas only and leaves no edges.
 */
#include "tests/hidpi/figure_edges.h"

#include <SDL3/SDL.h>

#include <memory>
#include <utility>
#include <vector>

#include "field/palette.h"
#include "window/canvas/canvas_surface.h"
#include "window/form1.h"

namespace sunmirrors::testing_x {
namespace {

// Draws on the canvas and, figure by figure, on a scratch canvas of its own, where the figure's
// pixels are read back alone and its edge noted.
class EdgeNotingSurface final : public Surface {
 public:
  EdgeNotingSurface(int width, int height)
      : canvas_(width, height, Font::Find()),
        scratch_(width, height, Font::Find()),
        mask_{
            width, height,
            std::vector<bool>(static_cast<std::size_t>(width) * static_cast<std::size_t>(height))} {
  }

  void SetPenWidth(int pixels) override {
    canvas_.SetPenWidth(pixels);
    // The pen must match on both canvases, or the edges noted would be those of a thinner or
    // thicker figure.
    scratch_.SetPenWidth(pixels);
  }
  void SetScaleMode(int mode) override { canvas_.SetScaleMode(mode); }
  void SetTextColour(Colour colour) override { canvas_.SetTextColour(colour); }
  ScreenMetrics Metrics() override { return canvas_.Metrics(); }
  void Segment(float x1, float y1, float x2, float y2, Colour colour) override {
    canvas_.Segment(x1, y1, x2, y2, colour);
    // White whatever the colour asked for: a black erasing segment would otherwise leave nothing
    // to find on the black scratch canvas.
    scratch_.Segment(x1, y1, x2, y2, White);
    NoteEdge();
  }
  void Box(float x1, float y1, float x2, float y2, Colour colour) override {
    canvas_.Box(x1, y1, x2, y2, colour);
    scratch_.Box(x1, y1, x2, y2, White);
    NoteEdge();
  }
  void Point(float x, float y, Colour colour) override {
    canvas_.Point(x, y, colour);
    scratch_.Point(x, y, White);
    NoteEdge();
  }
  // Text is drawn from a font of each scale's own size: no block of it is compared.
  void SetPrintPosition(float x, float y) override { canvas_.SetPrintPosition(x, y); }
  void PrintLine(std::string_view text) override { canvas_.PrintLine(text); }
  void Yield() override {}
  void End() override {}

  Image Picture() {
    Image image{canvas_.Width(), canvas_.Height(), {}};
    for (int y = 0; y < image.height; ++y) {
      for (int x = 0; x < image.width; ++x) {
        image.pixels.push_back(canvas_.PixelAt(x, y));
      }
    }
    return image;
  }
  // Moves the mask out, so it is good for one call, after the last figure.
  EdgeMask TakeMask() { return std::move(mask_); }

 private:
  // Outside the canvas counts as not covered, so a figure cut off by the border has an edge along
  // it.
  static bool Covered(const SDL_Surface& s, int x, int y) {
    if (x < 0 || y < 0 || x >= s.w || y >= s.h) {
      return false;
    }
    Uint32 argb = 0;
    SDL_memcpy(&argb,
               static_cast<const Uint8*>(s.pixels) + static_cast<std::ptrdiff_t>(y) * s.pitch +
                   static_cast<std::ptrdiff_t>(x) * 4,
               sizeof argb);
    // Only the colour bits count; the top byte is dropped.
    return (argb & 0xFFFFFFU) != 0;
  }

  void Mark(int x, int y) {
    if (x >= 0 && y >= 0 && x < mask_.width && y < mask_.height) {
      mask_.edge[static_cast<std::size_t>(y) * static_cast<std::size_t>(mask_.width) +
                 static_cast<std::size_t>(x)] = true;
    }
  }

  // Relies on the scratch canvas holding nothing but the figure just drawn.
  void NoteEdge() {
    const std::vector<SDL_Rect> tiles = scratch_.TakeChangedTiles();
    if (tiles.empty()) {
      return;
    }
    SDL_Rect drawn = tiles.front();
    for (const SDL_Rect& tile : tiles) {
      SDL_GetRectUnion(&drawn, &tile, &drawn);
    }
    const SDL_Surface& s = scratch_.Pixels();
    for (int y = drawn.y; y < drawn.y + drawn.h; ++y) {
      for (int x = drawn.x; x < drawn.x + drawn.w; ++x) {
        if (!Covered(s, x, y)) {
          continue;
        }
        // A lone block of 3 x 3 pixels marks its 8 outer pixels and the 16 around them, but not
        // its centre.
        for (int dy = -1; dy <= 1; ++dy) {
          for (int dx = -1; dx <= 1; ++dx) {
            if (!Covered(s, x + dx, y + dy)) {
              Mark(x, y);
              Mark(x + dx, y + dy);
            }
          }
        }
      }
    }
    // Wiped for the next figure, by a box that notes nothing.
    scratch_.Box(static_cast<float>(drawn.x), static_cast<float>(drawn.y),
                 static_cast<float>(drawn.x + drawn.w - 1),
                 static_cast<float>(drawn.y + drawn.h - 1), Black);
    // Drops the tiles the wipe itself changed, which would otherwise widen the area scanned for
    // the next figure.
    scratch_.TakeChangedTiles();
  }

  CanvasSurface canvas_;
  CanvasSurface scratch_;
  EdgeMask mask_;
};

}  // namespace

EdgedPicture EdgedReplay(int width, int height, const std::vector<Move>& moves) {
  auto owned = std::make_unique<EdgeNotingSurface>(width, height);
  // Taken before the form becomes the owner; it stays valid as long as the form lives, which
  // covers the return below.
  EdgeNotingSurface& surface = *owned;
  Form1 form(std::move(owned));
  form.Form_Initialize();
  for (const Move& move : moves) {
    form.Main(static_cast<float>(move.x), static_cast<float>(move.y), 0);
  }
  return {surface.Picture(), surface.TakeMask()};
}

}  // namespace sunmirrors::testing_x
