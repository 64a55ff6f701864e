#include "window/canvas/canvas_surface.h"

#include "field/palette.h"
#include "field/segment_clip.h"

#include <SDL3_ttf/SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <new>
#include <stdexcept>
#include <string>
#include <utility>

namespace sunmirrors {
namespace {

constexpr int TwipsPerPixel = 15;
constexpr int PixelScaleMode = 3;
constexpr Uint32 OpaqueBlack = 0xFF000000U;

std::runtime_error SdlFailure(const char* what) {
  return std::runtime_error(std::string(what) + ": " + SDL_GetError());
}

bool Inside(double x, double y, const SDL_Rect& box) {
  // The far edge is the last pixel inside the box. NaN fails every comparison, so it is never
  // inside.
  return x >= box.x && x <= box.x + box.w - 1 && y >= box.y && y <= box.y + box.h - 1;
}

int Nearest(double v) {
  return static_cast<int>(std::lround(v));
}

// The same as Nearest (halves away from zero) for a value within a few pixels of the canvas,
// without the library call: a frame rounds 140 of them.
int NearestOnCanvas(double v) {
  const auto whole = static_cast<int>(v);  // towards zero
  const double fraction = v - whole;       // exact: `whole` holds v's leading bits
  // 2.5 gives 2 + 1 = 3 and -2.5 gives -2 - 1 = -3. The value must fit an int, so callers clip,
  // clamp or bounds-check it first.
  return whole + static_cast<int>(fraction >= 0.5) - static_cast<int>(fraction <= -0.5);
}

// Figures, or points, waiting before they are drawn anyway: surfaces that never yield draw many
// frames' worth at most.
constexpr std::size_t MostQueued = 1024;

// Rows are padded past a power-of-two length: steep lines step a row at a time, and with a
// 4096-byte stride (a 1024-pixel canvas) every step would land in the same cache set.
constexpr int RowPadding = 16;

}  // namespace

CanvasSurface::Pixels32 CanvasSurface::MakePixels(int width, int height) const {
  Pixels32 made;
  const int stride = width + RowPadding;
  if (lender_) {
    made.block = lender_(stride, height);
  }
  if (!made.block) {
    try {
      made.block = std::make_unique<HeapBlock>(stride, height);
    } catch (const std::bad_alloc&) {
      throw std::runtime_error("not enough memory for a " + std::to_string(width) + " x " +
                               std::to_string(height) + " canvas (" +
                               std::to_string(static_cast<long long>(stride) * height * 4 >> 20) +
                               " MiB)");
    }
  }
  if (!made.block->ShowsBlack()) {
    std::fill_n(made.block->Data(),
                static_cast<std::size_t>(stride) * static_cast<std::size_t>(height), OpaqueBlack);
  }
  made.surface.reset(SDL_CreateSurfaceFrom(width, height, SDL_PIXELFORMAT_ARGB8888,
                                           made.block->Data(), stride * 4));
  if (!made.surface) {
    throw SdlFailure("cannot make the canvas");
  }
  return made;
}

CanvasSurface::CanvasSurface(int width, int height, Font font, PixelLender lender)
    : font_(std::move(font)),
      lender_(std::move(lender)),
      screen_width_(width),
      screen_height_(height) {
  if (width <= 0 || height <= 0) {
    throw std::runtime_error("a canvas needs a positive size");
  }
  canvas_ = MakePixels(width, height);
  MakeRenderer();
  tiles_.Reset(Width(), Height());
}

CanvasSurface::~CanvasSurface() = default;

void CanvasSurface::MakeRenderer() {
  printed_.Forget();  // its texture belongs to the renderer being replaced
  renderer_.reset();
  // SDL's own Bresenham lines: the same ends always give the same pixels, which erasing needs.
  SDL_SetHint(SDL_HINT_RENDER_LINE_METHOD, "2");
  renderer_.reset(SDL_CreateSoftwareRenderer(canvas_.surface.get()));
  if (!renderer_) {
    throw SdlFailure("cannot make the canvas renderer");
  }
  // Drawing replaces pixels instead of mixing with them.
  SDL_SetRenderDrawBlendMode(renderer_.get(), SDL_BLENDMODE_NONE);
}

void CanvasSurface::SetPenWidth(int pixels) {
  // At least 1, so that DrawBand always has a line to draw.
  pen_width_ = std::max(1, pixels);
}

void CanvasSurface::SetScaleMode(int mode) {
  if (mode != PixelScaleMode) {
    throw std::invalid_argument("the canvas draws in pixels only (scale mode 3)");
  }
}

void CanvasSurface::SetTextColour(Colour colour) {
  text_colour_ = colour;
}

ScreenMetrics CanvasSurface::Metrics() {
  // A width of 1280 pixels is reported as 19200 twips.
  return {static_cast<float>(screen_width_ * TwipsPerPixel),
          static_cast<float>(screen_height_ * TwipsPerPixel), TwipsPerPixel, TwipsPerPixel};
}

// Changes only what Metrics reports; the pixels themselves grow through GrowTo.
void CanvasSurface::SetScreenSize(int width, int height) {
  screen_width_ = width;
  screen_height_ = height;
}

void CanvasSurface::UseColour(Colour colour) {
  SDL_SetRenderDrawColor(renderer_.get(), RedOf(colour), GreenOf(colour), BlueOf(colour),
                         SDL_ALPHA_OPAQUE);
}

// The end of a frame: what waits never outgrows a frame, however many frames are drawn before the
// pixels are wanted (a flood of moves).
void CanvasSurface::Yield() {
  DrawQueued();
}

// Closes the open run of points of one colour and queues it as a single figure.
void CanvasSurface::EndPoints() {
  if (points_.size() == points_from_) {
    return;
  }
  // Before any later figure marks its tiles, as the points would have one by one.
  tiles_.MarkRun(run_reach_);
  run_reach_.clear();
  // For points, x1 holds the index of the run's first rectangle in points_ and y1 the number of
  // rectangles: a run from 3 when points_ holds 8 is stored as 3 and 5.
  queued_.push_back({Queued::Kind::Points, points_colour_, static_cast<int>(points_from_),
                     static_cast<int>(points_.size() - points_from_), 0, 0, 0});
  points_from_ = points_.size();
}

void CanvasSurface::DrawQueued() {
  EndPoints();
  if (queued_.empty()) {
    return;
  }
  for (const Queued& figure : queued_) {
    UseColour(figure.colour);
    if (figure.kind == Queued::Kind::Points) {
      SDL_RenderFillRects(renderer_.get(), points_.data() + figure.x1, figure.y1);
    } else {
      DrawBand(figure);
    }
  }
  // SDL keeps every command until it is flushed, and its room for them afterwards: a flood's
  // frames would otherwise all wait there (320 MB over 100,000 moves).
  SDL_FlushRenderer(renderer_.get());
  queued_.clear();
  points_.clear();
  points_from_ = 0;
}

// A band pen-width pixels across the line's minor axis, every line run in the same direction:
// SDL's lines are not symmetric, and a line run backwards can take the pixels of its neighbour at a
// tie.
void CanvasSurface::DrawBand(const Queued& band) {
  const bool x_major = std::abs(band.x2 - band.x1) >= std::abs(band.y2 - band.y1);
  const int across_x = x_major ? 0 : 1;
  const int across_y = x_major ? 1 : 0;
  const int low = -(band.pen - 1) / 2;
  for (int offset = low; offset < low + band.pen; ++offset) {
    // Whole pixels as floats: SDL's software lines start and end at exactly these pixels.
    SDL_RenderLine(renderer_.get(), static_cast<float>(band.x1 + offset * across_x),
                   static_cast<float>(band.y1 + offset * across_y),
                   static_cast<float>(band.x2 + offset * across_x),
                   static_cast<float>(band.y2 + offset * across_y));
  }
}

void CanvasSurface::DrawWaiting() {
  DrawQueued();
  // Asks about the whole canvas, so a waiting box is filled even if no figure has touched it.
  ClearWaitingBoxUnder(SDL_Rect{0, 0, Width(), Height()});
}

// The bounding box of both ends, widened by the pen on each side: (10, 20) to (30, 20) with a pen
// of 2 gives columns 8 to 32 and rows 18 to 22.
inline SDL_Rect CanvasSurface::Reach(int x1, int y1, int x2, int y2) const {
  return {std::min(x1, x2) - pen_width_, std::min(y1, y2) - pen_width_,
          std::abs(x2 - x1) + 2 * pen_width_ + 1, std::abs(y2 - y1) + 2 * pen_width_ + 1};
}

inline void CanvasSurface::ClearWaitingBoxUnder(const SDL_Rect& reach) {
  if (const std::optional<SDL_Rect> box = strip_.TakeWaitingUnder(reach)) {
    FillBox(*box, Black);
  }
}

inline void CanvasSurface::NoteDrawn(const SDL_Rect& figure) {
  strip_.Drawn(figure);
}

void CanvasSurface::MarkArea(int x1, int y1, int x2, int y2) {
  const SDL_Rect figure = Reach(x1, y1, x2, y2);
  NoteDrawn(figure);
  tiles_.MarkArea(figure);
}

void CanvasSurface::BeginFigure() {
  if (tiles_.BeginFigure()) {
    drawn_.Forget();  // its figure numbers are no longer the tiles'
  }
}

void CanvasSurface::Segment(float x1, float y1, float x2, float y2, Colour colour) {
  // Clip in floating point first: SDL takes whole pixels, and far-off ends would not fit an int.
  const int margin = pen_width_ + 2;
  // The margin, 4 for a pen of 2, keeps lines whose centre is off the canvas while their width
  // still reaches onto it.
  const ClipBox reach{static_cast<double>(-margin), static_cast<double>(-margin),
                      static_cast<double>(Width() - 1 + margin),
                      static_cast<double>(Height() - 1 + margin)};
  double ax = x1;
  double ay = y1;
  double bx = x2;
  double by = y2;
  if (!ClipSegment(ax, ay, bx, by, reach)) {
    return;
  }
  // Earlier points must be queued, and their tiles marked, ahead of this line.
  EndPoints();
  const int x_a = NearestOnCanvas(ax);
  const int y_a = NearestOnCanvas(ay);
  const int x_b = NearestOnCanvas(bx);
  const int y_b = NearestOnCanvas(by);
  const SDL_Rect figure = Reach(x_a, y_a, x_b, y_b);
  ClearWaitingBoxUnder(figure);
  BeginFigure();
  // A line counts as the same by its rounded ends, colour and pen, so floating-point ends that
  // fall on the same pixels match.
  const std::optional<std::uint32_t> unchanged_since =
      drawn_.LastDrawnAs({x_a, y_a, x_b, y_b, colour, pen_width_}, tiles_.Figure());
  // Emptying the queue before adding keeps the drawing order and limits the memory used.
  if (queued_.size() >= MostQueued) {
    DrawQueued();
  }
  queued_.push_back({Queued::Kind::Band, colour, x_a, y_a, x_b, y_b, pen_width_});
  NoteDrawn(figure);
  tiles_.MarkSegment(x_a, y_a, x_b, y_b, pen_width_, figure, unchanged_since);
}

void CanvasSurface::Box(float x1, float y1, float x2, float y2, Colour colour) {
  if (!std::isfinite(x1) || !std::isfinite(y1) || !std::isfinite(x2) || !std::isfinite(y2)) {
    return;
  }
  // Clamping to one pixel outside the canvas keeps far-off corners within an int: x 5000 on 1024
  // columns becomes 1024.
  auto column = [this](float x) { return NearestOnCanvas(std::clamp<double>(x, -1, Width())); };
  auto row = [this](float y) { return NearestOnCanvas(std::clamp<double>(y, -1, Height())); };
  const int left = std::min(column(x1), column(x2));
  const int right = std::max(column(x1), column(x2));
  const int top = std::min(row(y1), row(y2));
  const int bottom = std::max(row(y1), row(y2));
  // Both corners belong to the box, so columns 10 to 19 give a width of 10.
  const SDL_Rect box{left, top, right - left + 1, bottom - top + 1};
  // A deferred box is neither painted nor marked yet; that happens when ClearWaitingBoxUnder takes
  // it back.
  if (strip_.Defers(box, colour)) {
    return;
  }
  ClearWaitingBoxUnder(Reach(left, top, right, bottom));
  FillBox(box, colour);
}

void CanvasSurface::FillBox(const SDL_Rect& box, Colour colour) {
  DrawQueued();
  UseColour(colour);
  const SDL_FRect area{static_cast<float>(box.x), static_cast<float>(box.y),
                       static_cast<float>(box.w), static_cast<float>(box.h)};
  SDL_RenderFillRect(renderer_.get(), &area);
  BeginFigure();
  MarkArea(box.x, box.y, box.x + box.w - 1, box.y + box.h - 1);
  if (colour == Black) {
    strip_.FilledBlack(box);
  }
}

void CanvasSurface::Point(float x, float y, Colour colour) {
  const int margin = pen_width_ + 2;
  if (!Inside(x, y, SDL_Rect{-margin, -margin, Width() + 2 * margin, Height() + 2 * margin})) {
    return;
  }
  const int column = NearestOnCanvas(x);
  const int row = NearestOnCanvas(y);
  const SDL_Rect figure = Reach(column, row, column, row);
  ClearWaitingBoxUnder(figure);
  if (points_.size() >= MostQueued) {
    DrawQueued();
  }
  if (colour != points_colour_) {
    EndPoints();
  }
  points_colour_ = colour;
  const int low = -(pen_width_ - 1) / 2;
  points_.push_back({static_cast<float>(column + low), static_cast<float>(row + low),
                     static_cast<float>(pen_width_), static_cast<float>(pen_width_)});
  BeginFigure();
  NoteDrawn(figure);
  run_reach_.push_back(figure);
}

void CanvasSurface::SetPrintPosition(float x, float y) {
  print_x_ = x;
  print_y_ = y;
}

void CanvasSurface::PrintLine(std::string_view text) {
  const PrintedLine::Rendered& line = printed_.For(*renderer_, *font_.Face(), text, text_colour_);
  if (line.texture && std::isfinite(print_x_) && std::isfinite(print_y_)) {
    const SDL_Rect where{Nearest(print_x_), Nearest(print_y_), line.width, line.height};
    // A line that strip_ reports as a repeat is neither drawn nor marked again.
    if (!strip_.Repeats(text, text_colour_, where)) {
      Print(line, where);
    }
  }
  // The position moves to the start of the next line even if nothing was drawn: with a line height
  // of 14, y goes from 10 to 24.
  print_x_ = 0;
  print_y_ += static_cast<float>(font_.LineHeight());
}

void CanvasSurface::Print(const PrintedLine::Rendered& line, const SDL_Rect& where) {
  const int right = where.x + where.w - 1;
  const int bottom = where.y + where.h - 1;
  ClearWaitingBoxUnder(Reach(where.x, where.y, right, bottom));
  DrawQueued();
  const SDL_Rect cleared = strip_.BlackArea();
  SDL_Rect cover{0, 0, 0, 0};
  const bool on_black = line.over_black && SDL_GetRectIntersection(&where, &cleared, &cover) &&
                        SDL_RectsEqual(&cover, &where);
  // Over black the blend is known: a plain copy, half the cost of blending (frame_bench).
  const SDL_FRect to{static_cast<float>(where.x), static_cast<float>(where.y),
                     static_cast<float>(where.w), static_cast<float>(where.h)};
  SDL_RenderTexture(renderer_.get(), on_black ? line.over_black.get() : line.texture.get(), nullptr,
                    &to);
  BeginFigure();
  MarkArea(where.x, where.y, right, bottom);
  if (on_black) {
    strip_.PrintedOnBlack(cleared, where, line.text, line.colour);
  }
}

SDL_Surface& CanvasSurface::Pixels() {
  DrawWaiting();
  SDL_FlushRenderer(renderer_.get());
  return *canvas_.surface;
}

Colour CanvasSurface::PixelAt(int x, int y) {
  const SDL_Surface& s = Pixels();
  if (x < 0 || y < 0 || x >= s.w || y >= s.h) {
    throw std::out_of_range("pixel outside the canvas");
  }
  // Rows are found by pitch, which includes the padding.
  const auto* row = static_cast<const Uint8*>(s.pixels) + static_cast<std::ptrdiff_t>(y) * s.pitch;
  Uint32 argb = 0;
  SDL_memcpy(&argb, row + static_cast<std::ptrdiff_t>(x) * 4, sizeof argb);
  return Rgb(static_cast<std::uint8_t>(argb >> 16U), static_cast<std::uint8_t>(argb >> 8U),
             static_cast<std::uint8_t>(argb));
}

std::vector<SDL_Rect> CanvasSurface::TakeChangedTiles() {
  DrawWaiting();
  return tiles_.Take(Width(), Height());
}

void CanvasSurface::GrowTo(int width, int height) {
  if (width <= Width() && height <= Height()) {
    return;
  }
  Pixels32 grown = MakePixels(std::max(width, Width()), std::max(height, Height()));
  DrawWaiting();
  strip_.Forget();
  SDL_FlushRenderer(renderer_.get());
  SDL_SetSurfaceBlendMode(canvas_.surface.get(), SDL_BLENDMODE_NONE);
  SDL_BlitSurface(canvas_.surface.get(), nullptr, grown.surface.get(), nullptr);
  printed_.Forget();
  renderer_.reset();
  canvas_ = std::move(grown);
  MakeRenderer();
  tiles_.Reset(Width(), Height());
  drawn_.Forget();
}

}  // namespace sunmirrors
