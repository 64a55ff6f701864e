// The persistent canvas: an in-memory ARGB pixel buffer drawn by SDL's software renderer. It needs
// no display; the window shows its pixels, and tests read them.
#pragma once

#include <SDL3/SDL.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "field/surface.h"
#include "window/canvas/changed_tiles.h"
#include "window/canvas/font.h"
#include "window/canvas/pixel_block.h"
#include "window/canvas/printed_line.h"
#include "window/canvas/segment_memo.h"
#include "window/canvas/strip_deferral.h"

namespace sunmirrors {

class CanvasSurface final : public Surface {
 public:
  // A black canvas of the given size, which is also the screen size it reports until told
  // otherwise. Its pixels are in memory the lender lends, where it lends any, else its own.
  // Throws std::runtime_error when SDL cannot make it.
  CanvasSurface(int width, int height, Font font, PixelLender lender = {});
  ~CanvasSurface() override;
  CanvasSurface(const CanvasSurface&) = delete;
  CanvasSurface& operator=(const CanvasSurface&) = delete;
  CanvasSurface(CanvasSurface&&) = delete;
  CanvasSurface& operator=(CanvasSurface&&) = delete;

  void SetPenWidth(int pixels) override;
  void SetScaleMode(int mode) override;
  void SetTextColour(Colour colour) override;
  ScreenMetrics Metrics() override;
  void Segment(float x1, float y1, float x2, float y2, Colour colour) override;
  void Box(float x1, float y1, float x2, float y2, Colour colour) override;
  void Point(float x, float y, Colour colour) override;
  void SetPrintPosition(float x, float y) override;
  void PrintLine(std::string_view text) override;
  // Waiting events are handled by the event loop once the frame has returned; the frame's figures
  // are drawn here.
  void Yield() override;
  void End() override { ended_ = true; }

  bool Ended() const { return ended_; }
  int Width() const { return canvas_.surface->w; }
  int Height() const { return canvas_.surface->h; }

  // Everything drawn so far, as ARGB8888 pixels.
  SDL_Surface& Pixels();
  Colour PixelAt(int x, int y);

  // The tiles drawn into since it was last called, merged into rectangles on the canvas: what a
  // window has to copy to show the changes, much less than their bounding box. Then forgets them.
  std::vector<SDL_Rect> TakeChangedTiles();

  // The screen size Metrics reports, in pixels.
  void SetScreenSize(int width, int height);

  // Grows the canvas to at least this size, keeping what was drawn.
  void GrowTo(int width, int height);

 private:
  struct SurfaceFree {
    void operator()(SDL_Surface* s) const { SDL_DestroySurface(s); }
  };
  struct RendererFree {
    void operator()(SDL_Renderer* r) const { SDL_DestroyRenderer(r); }
  };

  // The pixels and the SDL surface over them.
  struct Pixels32 {
    std::unique_ptr<PixelBlock> block;
    std::unique_ptr<SDL_Surface, SurfaceFree> surface;
  };
  Pixels32 MakePixels(int width, int height) const;

  // A figure SDL is to draw: a segment's band of lines, or a run of points of one colour. The
  // frame's figures wait and are handed to SDL in one go, in the order they came, once the pixels
  // are wanted or something else is drawn: keeping count of what each changes then runs with none
  // of SDL's drawing between figures to push it out of the processor's caches (frame_bench).
  struct Queued {
    enum class Kind { Band, Points } kind;
    Colour colour;
    int x1;  // a band's ends; for points, the first of `points_` and how many
    int y1;
    int x2;
    int y2;
    int pen;
  };

  void MakeRenderer();
  void UseColour(Colour colour);
  // The points since the last run become one: one fill.
  void EndPoints();
  // Hands SDL the figures waiting, in order, and forgets them.
  void DrawQueued();
  void DrawBand(const Queued& band);
  // Draws what waits: the figures, and the strip's box.
  void DrawWaiting();
  // Before drawing what may reach this far: the strip's box, if it waits there.
  void ClearWaitingBoxUnder(const SDL_Rect& reach);
  void FillBox(const SDL_Rect& box, Colour colour);
  // What a figure between these pixels may reach, with the pen's width about it.
  SDL_Rect Reach(int x1, int y1, int x2, int y2) const;
  // The figure's reach goes out of the known black.
  void NoteDrawn(const SDL_Rect& figure);
  // A figure that fills the rectangle between the corners (a box, a point, text).
  void MarkArea(int x1, int y1, int x2, int y2);
  void BeginFigure();
  void Print(const PrintedLine::Rendered& line, const SDL_Rect& where);

  Font font_;
  PixelLender lender_;
  Pixels32 canvas_;
  std::unique_ptr<SDL_Renderer, RendererFree> renderer_;
  PrintedLine printed_;
  std::vector<Queued> queued_;
  // The points queued: the target's ring is 37 of one colour, filled in one call.
  std::vector<SDL_FRect> points_;
  std::size_t points_from_ = 0;  // the first not yet in a run
  // The areas of the points not yet in a run, whose tiles are marked when the run ends.
  std::vector<SDL_Rect> run_reach_;
  Colour points_colour_ = 0;
  int screen_width_ = 0;
  int screen_height_ = 0;
  int pen_width_ = 1;
  Colour text_colour_ = 0;
  float print_x_ = 0;
  float print_y_ = 0;
  StripDeferral strip_;
  ChangedTiles tiles_;
  SegmentMemo drawn_;
  bool ended_ = false;
};

}  // namespace sunmirrors
