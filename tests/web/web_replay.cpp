// The picture the browser build must show: the desktop's canvas and Form1 replaying the events the
// test sends to the page, written as raw RGBA bytes. At ratio 1 it is the desktop canvas itself; at
// other ratios the same canvas behind the surface that scales the field to device pixels.
//
//   web_replay WIDTH HEIGHT RATIO < events > picture.rgba
//
// Each line of the events is "move X Y", "press X Y", "key CODE" or "viewport WIDTH HEIGHT RATIO"
// (a new size in CSS pixels, a new devicePixelRatio). The picture is the last viewport's.
#include <SDL3/SDL.h>

#include <cstdio>
#include <exception>
#include <iostream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "window/canvas/canvas_surface.h"
#include "window/form1.h"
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

// The desktop's canvas for the viewport, with the desktop's font at the ratio.
std::unique_ptr<CanvasSurface> MakeCanvas(const Viewport& viewport) {
  const Font found = Font::Find();
  return std::make_unique<CanvasSurface>(
      DeviceWidth(viewport), DeviceHeight(viewport),
      Font(found.Path(), DevicePixels(PrintLineHeight, viewport.ratio)));
}

Replay Start(const Viewport& viewport, bool on_page_surface) {
  Replay replay;
  replay.viewport = viewport;
  if (!on_page_surface) {
    auto canvas = MakeCanvas(viewport);
    replay.canvas = canvas.get();
    replay.form = std::make_unique<Form1>(std::move(canvas));
  } else {
    auto scaled = std::make_unique<PageSurface>(
        DeviceWidth(viewport), DeviceHeight(viewport), viewport.ratio,
        Font(Font::Find().Path(), DevicePixels(PrintLineHeight, viewport.ratio)), viewport.width,
        viewport.height);
    replay.scaled = scaled.get();
    replay.canvas = &scaled->Canvas();
    replay.form = std::make_unique<Form1>(std::move(scaled));
  }
  replay.form->Form_Initialize();
  return replay;
}

void Run(Replay& replay, const std::vector<std::string>& events) {
  for (const std::string& line : events) {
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
    } else if (what == "viewport") {
      Viewport next;
      words >> next.width >> next.height >> next.ratio;
      if (replay.scaled != nullptr) {
        // At a new ratio the picture so far, drawn for other pixels, is not kept.
        replay.scaled->Fit(DeviceWidth(next), DeviceHeight(next), next.ratio);
        replay.canvas = &replay.scaled->Canvas();
      } else {
        // As the desktop does on a new screen size: the canvas grows, the screen is measured anew.
        replay.canvas->GrowTo(DeviceWidth(next), DeviceHeight(next));
      }
      if (replay.scaled != nullptr) {
        replay.scaled->SetScreenSize(next.width, next.height);
      } else {
        replay.canvas->SetScreenSize(next.width, next.height);
      }
      replay.viewport = next;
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
    std::vector<std::string> events;
    bool other_ratio = viewport.ratio != 1;
    for (std::string line; std::getline(std::cin, line);) {
      std::istringstream words(line);
      std::string what;
      Viewport next;
      words >> what >> next.width >> next.height >> next.ratio;
      other_ratio = other_ratio || (what == "viewport" && next.ratio != 1);
      events.push_back(line);
    }
    // At ratio 1 the desktop canvas itself; the page's surface only where the ratio needs it.
    Replay replay = Start(viewport, other_ratio);
    Run(replay, events);
    Write(*replay.canvas, DeviceWidth(replay.viewport), DeviceHeight(replay.viewport),
          replay.scaled != nullptr);
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "web_replay: %s\n", e.what());
    return 1;
  }
}
