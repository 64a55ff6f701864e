#include "window/canvas/canvas_surface.h"

#include "field/palette.h"
#include "field/segment_clip.h"

#include <SDL_ttf.h>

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
  return x >= box.x && x <= box.x + box.w - 1 && y >= box.y && y <= box.y + box.h - 1;
}

// Rounded down, for a positive divisor.
long FloorDivide(long n, long d) {
  return n >= 0 ? n / d : -((-n + d - 1) / d);
}

// Rectangles met and joined here rather than in SDL: every figure is noted, 55 in a frame.
bool Meet(const SDL_Rect& a, const SDL_Rect& b) {
  return a.w > 0 && a.h > 0 && b.w > 0 && b.h > 0 && a.x < b.x + b.w && b.x < a.x + a.w &&
         a.y < b.y + b.h && b.y < a.y + a.h;
}

SDL_Rect Join(const SDL_Rect& a, const SDL_Rect& b) {
  const int left = std::min(a.x, b.x);
  const int top = std::min(a.y, b.y);
  return {left, top, std::max(a.x + a.w, b.x + b.w) - left, std::max(a.y + a.h, b.y + b.h) - top};
}

int Nearest(double v) {
  return static_cast<int>(std::lround(v));
}

// Segments remembered as last drawn, to tell one drawn again unchanged: a frame draws about
// fifteen.
constexpr std::size_t RememberedSegments = 32;

// The side of a tile of the changed area, in pixels: smaller tiles mean fewer pixels for the X
// server to copy, but more requests. Move to visible, e2e_bench medians of 300 moves: at
// 1024x768 0.22 ms with 32-pixel tiles, 0.30 to 0.43 with 16; at 1920x1080 0.26 with 32, 0.30 to
// 0.44 with 16; at 3840x2160 2.14 with 32, 0.93 to 1.23 with 16, 2.35 with 64.
int TileFor(int width, int height) {
  constexpr long LargeCanvas = 4'000'000;  // pixels: above 2560x1440, below 3840x2160
  return static_cast<long>(width) * height > LargeCanvas ? 16 : 32;
}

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
  made.surface.reset(SDL_CreateRGBSurfaceWithFormatFrom(made.block->Data(), width, height, 32,
                                                        stride * 4, SDL_PIXELFORMAT_ARGB8888));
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
  ResetTiles();
}

CanvasSurface::~CanvasSurface() = default;

void CanvasSurface::MakeRenderer() {
  printed_ = {};  // its texture belongs to the renderer being replaced
  renderer_.reset();
  // SDL's own Bresenham lines: the same ends always give the same pixels, which erasing needs.
  SDL_SetHint(SDL_HINT_RENDER_LINE_METHOD, "2");
  renderer_.reset(SDL_CreateSoftwareRenderer(canvas_.surface.get()));
  if (!renderer_) {
    throw SdlFailure("cannot make the canvas renderer");
  }
  SDL_SetRenderDrawBlendMode(renderer_.get(), SDL_BLENDMODE_NONE);
}

void CanvasSurface::SetPenWidth(int pixels) {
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
  return {static_cast<float>(screen_width_ * TwipsPerPixel),
          static_cast<float>(screen_height_ * TwipsPerPixel), TwipsPerPixel, TwipsPerPixel};
}

void CanvasSurface::SetScreenSize(int width, int height) {
  screen_width_ = width;
  screen_height_ = height;
}

void CanvasSurface::UseColour(Colour colour) {
  SDL_SetRenderDrawColor(renderer_.get(), RedOf(colour), GreenOf(colour), BlueOf(colour),
                         SDL_ALPHA_OPAQUE);
}

void CanvasSurface::FillPoints() {
  if (points_.empty()) {
    return;
  }
  UseColour(points_colour_);
  SDL_RenderFillRects(renderer_.get(), points_.data(), static_cast<int>(points_.size()));
  points_.clear();
}

void CanvasSurface::DrawWaiting() {
  FillPoints();
  ClearWaitingBoxUnder(SDL_Rect{0, 0, Width(), Height()});
}

void CanvasSurface::ClearWaitingBoxUnder(const SDL_Rect& reach) {
  if (waiting_box_ && Meet(reach, *waiting_box_)) {
    const SDL_Rect box = *waiting_box_;
    waiting_box_.reset();
    FillBox(box, Black);
  }
}

SDL_Rect CanvasSurface::Reach(int x1, int y1, int x2, int y2) const {
  return {std::min(x1, x2) - pen_width_, std::min(y1, y2) - pen_width_,
          std::abs(x2 - x1) + 2 * pen_width_ + 1, std::abs(y2 - y1) + 2 * pen_width_ + 1};
}

void CanvasSurface::NoteDrawn(const SDL_Rect& figure) {
  if (Meet(figure, black_)) {
    black_ = {0, 0, 0, 0};
  }
  if (strip_ && Meet(figure, strip_->box)) {
    strip_.reset();
  }
  changed_ = SDL_RectEmpty(&changed_) == SDL_TRUE ? figure : Join(changed_, figure);
}

void CanvasSurface::MarkRectTiles(const SDL_Rect& figure) {
  MarkTiles(TileOf(figure.x), TileOf(figure.y), TileOf(figure.x + figure.w - 1),
            TileOf(figure.y + figure.h - 1));
}

void CanvasSurface::MarkSegment(int x1, int y1, int x2, int y2) {
  const SDL_Rect figure = Reach(x1, y1, x2, y2);
  NoteDrawn(figure);
  if (x1 == x2 || y1 == y2 || std::abs(x2 - x1) < tile_ || std::abs(y2 - y1) < tile_) {
    // Small or straight: its bounding box is as tight as tiles along it would be.
    MarkRectTiles(figure);
  } else {
    MarkSegmentTiles(x1, y1, x2, y2);
  }
}

void CanvasSurface::MarkArea(int x1, int y1, int x2, int y2) {
  const SDL_Rect figure = Reach(x1, y1, x2, y2);
  NoteDrawn(figure);
  MarkRectTiles(figure);
}

int CanvasSurface::TileOf(int pixel) const {
  return pixel >= 0 ? pixel / tile_ : -1;
}

void CanvasSurface::ResetTiles() {
  tile_ = TileFor(Width(), Height());
  tile_columns_ = (Width() + tile_ - 1) / tile_;
  tile_rows_ = (Height() + tile_ - 1) / tile_;
  const std::size_t tiles =
      static_cast<std::size_t>(tile_columns_) * static_cast<std::size_t>(tile_rows_);
  dirty_tiles_.assign(tiles, 0);
  tile_written_.assign(tiles, 0);
  drawn_.clear();
  figure_ = 0;
}

void CanvasSurface::BeginFigure() {
  if (++figure_ == 0) {
    // Numbers have come round: nothing drawn before can be told apart any more.
    std::fill(tile_written_.begin(), tile_written_.end(), 0);
    drawn_.clear();
    figure_ = 1;
  }
}

std::optional<std::uint32_t> CanvasSurface::LastDrawnAs(const DrawnSegment& segment) {
  const auto same = std::find_if(drawn_.begin(), drawn_.end(), [&](const DrawnSegment& d) {
    return d.x1 == segment.x1 && d.y1 == segment.y1 && d.x2 == segment.x2 && d.y2 == segment.y2 &&
           d.colour == segment.colour && d.pen == segment.pen;
  });
  std::optional<std::uint32_t> last;
  if (same != drawn_.end()) {
    last = same->figure;
    same->figure = figure_;
  } else if (drawn_.size() < RememberedSegments) {
    drawn_.push_back(segment);
  } else {
    *std::min_element(
        drawn_.begin(), drawn_.end(),
        [](const DrawnSegment& a, const DrawnSegment& b) { return a.figure < b.figure; }) = segment;
  }
  return last;
}

void CanvasSurface::MarkTiles(int column1, int row1, int column2, int row2) {
  const int left = std::max(0, std::min(column1, column2));
  const int right = std::min(tile_columns_ - 1, std::max(column1, column2));
  const int top = std::max(0, std::min(row1, row2));
  const int bottom = std::min(tile_rows_ - 1, std::max(row1, row2));
  // A segment drawn again just as before changes no pixel of a tile nothing has been drawn into
  // since: every figure marks each tile it draws into.
  const bool every = !unchanged_since_;
  const std::uint32_t since = unchanged_since_.value_or(0);
  const std::uint32_t figure = figure_;
  for (int row = top; row <= bottom; ++row) {
    const std::size_t base =
        static_cast<std::size_t>(row) * static_cast<std::size_t>(tile_columns_);
    std::uint8_t* dirty = dirty_tiles_.data() + base;
    std::uint32_t* written = tile_written_.data() + base;
    for (int column = left; column <= right; ++column) {
      if (every || written[column] > since) {
        dirty[column] = 1;
      }
      written[column] = figure;
    }
  }
}

// The tiles a band of the pen's width along the segment touches, row of tiles by row: SDL's
// lines stray at most half a pixel from the ideal one. Whole numbers only: a frame marks hundreds
// of rows of tiles.
void CanvasSurface::MarkSegmentTiles(int x1, int y1, int x2, int y2) {
  if (y1 > y2) {
    std::swap(x1, x2);
    std::swap(y1, y2);
  }
  const int margin = pen_width_;
  const long dx = x2 - x1;
  const long dy = y2 - y1;
  const int first = std::max(0, TileOf(y1 - margin));
  const int last = std::min(tile_rows_ - 1, TileOf(y2 + margin));
  for (int row = first; row <= last; ++row) {
    // The band strays across the line by up to the margin: for a shallow line that reaches
    // far along it, so the rows of the line within the margin of this row of tiles count.
    const long from = std::max(row * tile_ - margin, y1) - y1;
    const long to = std::min(row * tile_ + tile_ - 1 + margin, y2) - y1;
    long left = std::min(x1, x2);
    long right = std::max(x1, x2);
    if (dy != 0) {
      // The line's x at both rows, times dy, rounded outwards.
      const long at_from = x1 * dy + from * dx;
      const long at_to = x1 * dy + to * dx;
      left = FloorDivide(std::min(at_from, at_to), dy);
      right = -FloorDivide(-std::max(at_from, at_to), dy);
    }
    MarkTiles(TileOf(static_cast<int>(left) - margin), row,
              TileOf(static_cast<int>(right) + margin), row);
  }
}

void CanvasSurface::Segment(float x1, float y1, float x2, float y2, Colour colour) {
  // Clip in floating point first: SDL takes whole pixels, and far-off ends would not fit an int.
  const int margin = pen_width_ + 2;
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
  FillPoints();
  const int x_a = Nearest(ax);
  const int y_a = Nearest(ay);
  const int x_b = Nearest(bx);
  const int y_b = Nearest(by);
  ClearWaitingBoxUnder(Reach(x_a, y_a, x_b, y_b));
  UseColour(colour);
  BeginFigure();
  unchanged_since_ = LastDrawnAs({x_a, y_a, x_b, y_b, colour, pen_width_, figure_});
  // A band pen_width_ pixels across the line's minor axis, every line run in the same
  // direction: SDL's lines are not symmetric, and a line run backwards can take the pixels of
  // its neighbour at a tie.
  const bool x_major = std::abs(x_b - x_a) >= std::abs(y_b - y_a);
  const int low = -(pen_width_ - 1) / 2;
  for (int offset = low; offset < low + pen_width_; ++offset) {
    if (x_major) {
      SDL_RenderDrawLine(renderer_.get(), x_a, y_a + offset, x_b, y_b + offset);
    } else {
      SDL_RenderDrawLine(renderer_.get(), x_a + offset, y_a, x_b + offset, y_b);
    }
  }
  MarkSegment(x_a, y_a, x_b, y_b);
  unchanged_since_.reset();
}

void CanvasSurface::Box(float x1, float y1, float x2, float y2, Colour colour) {
  if (!std::isfinite(x1) || !std::isfinite(y1) || !std::isfinite(x2) || !std::isfinite(y2)) {
    return;
  }
  auto column = [this](float x) { return Nearest(std::clamp<double>(x, -1, Width())); };
  auto row = [this](float y) { return Nearest(std::clamp<double>(y, -1, Height())); };
  const int left = std::min(column(x1), column(x2));
  const int right = std::max(column(x1), column(x2));
  const int top = std::min(row(y1), row(y2));
  const int bottom = std::max(row(y1), row(y2));
  const SDL_Rect box{left, top, right - left + 1, bottom - top + 1};
  if (colour == Black && strip_ && !waiting_box_ &&
      SDL_RectEquals(&box, &strip_->box) == SDL_TRUE) {
    waiting_box_ = box;
    return;
  }
  ClearWaitingBoxUnder(Reach(left, top, right, bottom));
  FillBox(box, colour);
}

void CanvasSurface::FillBox(const SDL_Rect& box, Colour colour) {
  FillPoints();
  UseColour(colour);
  SDL_RenderFillRect(renderer_.get(), &box);
  BeginFigure();
  MarkArea(box.x, box.y, box.x + box.w - 1, box.y + box.h - 1);
  if (colour == Black) {
    black_ = box;
  }
}

void CanvasSurface::Point(float x, float y, Colour colour) {
  const int margin = pen_width_ + 2;
  if (!Inside(x, y, SDL_Rect{-margin, -margin, Width() + 2 * margin, Height() + 2 * margin})) {
    return;
  }
  const int column = Nearest(x);
  const int row = Nearest(y);
  ClearWaitingBoxUnder(Reach(column, row, column, row));
  if (!points_.empty() && colour != points_colour_) {
    FillPoints();
  }
  points_colour_ = colour;
  const int low = -(pen_width_ - 1) / 2;
  points_.push_back({column + low, row + low, pen_width_, pen_width_});
  BeginFigure();
  MarkArea(column, row, column, row);
}

void CanvasSurface::SetPrintPosition(float x, float y) {
  print_x_ = x;
  print_y_ = y;
}

const CanvasSurface::PrintedLine& CanvasSurface::Rendered(std::string_view text) {
  if (printed_.texture && printed_.text == text && printed_.colour == text_colour_) {
    return printed_;
  }
  printed_ = {};
  printed_.text = text;
  printed_.colour = text_colour_;
  const SDL_Color ink{RedOf(text_colour_), GreenOf(text_colour_), BlueOf(text_colour_),
                      SDL_ALPHA_OPAQUE};
  // An empty line renders as nothing: SDL_ttf refuses zero-width text.
  if (SDL_Surface* glyphs = TTF_RenderUTF8_Blended(font_.Face(), printed_.text.c_str(), ink)) {
    printed_.width = glyphs->w;
    printed_.height = glyphs->h;
    printed_.texture.reset(SDL_CreateTextureFromSurface(renderer_.get(), glyphs));
    // The same blit as printing does, once, onto black.
    if (SDL_Surface* blended =
            SDL_CreateRGBSurfaceWithFormat(0, glyphs->w, glyphs->h, 32, SDL_PIXELFORMAT_ARGB8888)) {
      SDL_FillRect(blended, nullptr, OpaqueBlack);
      SDL_BlitSurface(glyphs, nullptr, blended, nullptr);
      printed_.over_black.reset(SDL_CreateTextureFromSurface(renderer_.get(), blended));
      SDL_SetTextureBlendMode(printed_.over_black.get(), SDL_BLENDMODE_NONE);
      SDL_FreeSurface(blended);
    }
    SDL_FreeSurface(glyphs);
  }
  return printed_;
}

void CanvasSurface::PrintLine(std::string_view text) {
  const PrintedLine& line = Rendered(text);
  if (line.texture && std::isfinite(print_x_) && std::isfinite(print_y_)) {
    const SDL_Rect where{Nearest(print_x_), Nearest(print_y_), line.width, line.height};
    if (waiting_box_ && strip_ && strip_->line == text && strip_->colour == text_colour_ &&
        SDL_RectEquals(&where, &strip_->text) == SDL_TRUE) {
      // The box and this line would draw the very pixels the strip holds.
      waiting_box_.reset();
    } else {
      Print(line, where);
    }
  }
  print_x_ = 0;
  print_y_ += static_cast<float>(font_.LineHeight());
}

void CanvasSurface::Print(const PrintedLine& line, const SDL_Rect& where) {
  const int right = where.x + where.w - 1;
  const int bottom = where.y + where.h - 1;
  ClearWaitingBoxUnder(Reach(where.x, where.y, right, bottom));
  FillPoints();
  SDL_Rect cover{0, 0, 0, 0};
  const bool on_black = line.over_black && SDL_IntersectRect(&where, &black_, &cover) == SDL_TRUE &&
                        SDL_RectEquals(&cover, &where) == SDL_TRUE;
  // Over black the blend is known: a plain copy, half the cost of blending (frame_bench).
  SDL_RenderCopy(renderer_.get(), on_black ? line.over_black.get() : line.texture.get(), nullptr,
                 &where);
  const SDL_Rect cleared = black_;
  BeginFigure();
  MarkArea(where.x, where.y, right, bottom);
  if (on_black) {
    strip_ = PrintedStrip{cleared, where, line.text, line.colour};
  }
}

SDL_Surface& CanvasSurface::Pixels() {
  DrawWaiting();
  SDL_RenderFlush(renderer_.get());
  return *canvas_.surface;
}

Colour CanvasSurface::PixelAt(int x, int y) {
  const SDL_Surface& s = Pixels();
  if (x < 0 || y < 0 || x >= s.w || y >= s.h) {
    throw std::out_of_range("pixel outside the canvas");
  }
  const auto* row = static_cast<const Uint8*>(s.pixels) + static_cast<std::ptrdiff_t>(y) * s.pitch;
  Uint32 argb = 0;
  SDL_memcpy(&argb, row + static_cast<std::ptrdiff_t>(x) * 4, sizeof argb);
  return Rgb(static_cast<std::uint8_t>(argb >> 16U), static_cast<std::uint8_t>(argb >> 8U),
             static_cast<std::uint8_t>(argb));
}

std::vector<SDL_Rect> CanvasSurface::TakeChangedTiles() {
  DrawWaiting();
  std::vector<SDL_Rect> rects;
  // Runs of changed tiles in a row; a run with the same ends as one in the row above extends it.
  std::vector<std::size_t> open;  // rects that reach the row above
  std::vector<std::size_t> still_open;
  for (int row = 0; row < tile_rows_; ++row) {
    still_open.clear();
    const std::size_t base =
        static_cast<std::size_t>(row) * static_cast<std::size_t>(tile_columns_);
    for (int column = 0; column < tile_columns_;) {
      if (dirty_tiles_[base + static_cast<std::size_t>(column)] == 0) {
        ++column;
        continue;
      }
      const int first = column;
      while (column < tile_columns_ && dirty_tiles_[base + static_cast<std::size_t>(column)] != 0) {
        ++column;
      }
      const int x = first * tile_;
      const int w = std::min(column * tile_, Width()) - x;
      const int y = row * tile_;
      const int h = std::min(y + tile_, Height()) - y;
      const auto above = std::find_if(open.begin(), open.end(), [&](std::size_t i) {
        return rects[i].x == x && rects[i].w == w;
      });
      if (above != open.end()) {
        rects[*above].h += h;
        still_open.push_back(*above);
      } else {
        rects.push_back({x, y, w, h});
        still_open.push_back(rects.size() - 1);
      }
    }
    std::swap(open, still_open);
  }
  std::fill(dirty_tiles_.begin(), dirty_tiles_.end(), 0);
  changed_ = {0, 0, 0, 0};
  return rects;
}

SDL_Rect CanvasSurface::TakeChangedRect() {
  DrawWaiting();
  const SDL_Rect whole{0, 0, Width(), Height()};
  SDL_Rect visible{0, 0, 0, 0};
  if (SDL_IntersectRect(&changed_, &whole, &visible) == SDL_FALSE) {
    visible = {0, 0, 0, 0};
  }
  changed_ = {0, 0, 0, 0};
  std::fill(dirty_tiles_.begin(), dirty_tiles_.end(), 0);
  return visible;
}

void CanvasSurface::GrowTo(int width, int height) {
  if (width <= Width() && height <= Height()) {
    return;
  }
  Pixels32 grown = MakePixels(std::max(width, Width()), std::max(height, Height()));
  DrawWaiting();
  strip_.reset();
  SDL_RenderFlush(renderer_.get());
  SDL_SetSurfaceBlendMode(canvas_.surface.get(), SDL_BLENDMODE_NONE);
  SDL_BlitSurface(canvas_.surface.get(), nullptr, grown.surface.get(), nullptr);
  printed_ = {};
  renderer_.reset();
  canvas_ = std::move(grown);
  MakeRenderer();
  ResetTiles();
}

}  // namespace sunmirrors
