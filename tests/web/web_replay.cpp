// The picture the browser build must show: the desktop's canvas and Form1 replaying the events the
// test sends to the page, written as raw RGBA bytes. At ratio 1 it is the desktop canvas itself; at
// other ratios the same canvas behind the surface that scales the field to device pixels.
//
//   web_replay WIDTH HEIGHT RATIO < events > picture.rgba
//
// Each line of the events is "move X Y", "press X Y", "key CODE" or "resize WIDTH HEIGHT" (a new
// viewport at the same ratio), in CSS pixels. The picture is the last viewport's.
#include <SDL.h>

#include <cstdio>
#include <exception>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "window/form1.h"
#include "window/sdl/canvas_surface.h"
#include "window/web/page_surface.h"
#include "window/web/viewport.h"
#include "window/web/web_font.h"

namespace {

using namespace sunmirrors;

struct Replay {
  Viewport viewport;
  CanvasSurface* canvas = nullptr;
  PageSurface* scaled = nullptr;
  std::unique_ptr<Form1> form;
};

Replay Start(const Viewport& viewport) {
  Replay replay;
  replay.viewport = viewport;
  const Font found = Font::Find();
  Font font(found.Path(), DevicePixels(PrintLineHeight, viewport.ratio));
  auto canvas = std::make_unique<CanvasSurface>(DeviceWidth(viewport), DeviceHeight(viewport),
                                                std::move(font));
  replay.canvas = canvas.get();
  if (viewport.ratio == 1) {
    replay.form = std::make_unique<Form1>(std::move(canvas));
  } else {
    auto scaled = std::make_unique<PageSurface>(std::move(canvas), viewport.ratio, viewport.width,
                                                viewport.height);
    replay.scaled = scaled.get();
    replay.form = std::make_unique<Form1>(std::move(scaled));
  }
  replay.form->Form_Initialize();
  return replay;
}

void Run(Replay& replay, std::istream& events) {
  std::string line;
  while (std::getline(events, line)) {
    std::istringstream words(line);
    std::string what;
    words >> what;
    if (replay.canvas->Ended()) {
      break;  // nothing is drawn after the end
    }
    if (what == "move" || what == "press") {
      float x = 0;
      float y = 0;
      words >> x >> y;
      if (what == "move") {
        replay.form->Form_MouseMove(0, 0, x, y);
      } else {
        replay.form->Form_MouseDown(1, 0, x, y);
      }
    } else if (what == "key") {
      int code = 0;
      words >> code;
      replay.form->Form_KeyPress(static_cast<std::int16_t>(code));
    } else if (what == "resize") {
      // As the desktop does on a new screen size: the canvas grows, the screen is measured anew.
      words >> replay.viewport.width >> replay.viewport.height;
      replay.canvas->GrowTo(DeviceWidth(replay.viewport), DeviceHeight(replay.viewport));
      if (replay.scaled != nullptr) {
        replay.scaled->SetScreenSize(replay.viewport.width, replay.viewport.height);
      } else {
        replay.canvas->SetScreenSize(replay.viewport.width, replay.viewport.height);
      }
    } else if (!what.empty()) {
      throw std::runtime_error("unknown event: " + line);
    }
  }
}

// The page surface leaves its canvas in R, G, B, A byte order; the desktop's is ARGB8888.
void Write(CanvasSurface& canvas, int width, int height, bool in_page_order) {
  SDL_Surface& pixels = canvas.Pixels();
  std::vector<Uint8> rgba(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
  SDL_ConvertPixels(width, height,
                    in_page_order ? SDL_PIXELFORMAT_RGBA32 : SDL_PIXELFORMAT_ARGB8888,
                    pixels.pixels, pixels.pitch, SDL_PIXELFORMAT_RGBA32, rgba.data(), width * 4);
  std::fwrite(rgba.data(), 1, rgba.size(), stdout);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fputs("usage: web_replay WIDTH HEIGHT RATIO < events > picture.rgba\n", stderr);
    return 2;
  }
  try {
    const Viewport viewport{std::stoi(argv[1]), std::stoi(argv[2]), std::stod(argv[3])};
    Replay replay = Start(viewport);
    Run(replay, std::cin);
    Write(*replay.canvas, DeviceWidth(replay.viewport), DeviceHeight(replay.viewport),
          replay.scaled != nullptr);
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "web_replay: %s\n", e.what());
    return 1;
  }
}
