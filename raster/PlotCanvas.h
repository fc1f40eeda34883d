// A bitmap's pixels with one colour and blend formula, plotted one weighted pixel at a time;
// shared by the line and disc rasterisers, which both clip per pixel.
#pragma once

#include <algorithm>
#include <cstdint>

#include "raster/PixelBlend.h"

struct PlotCanvas {
  PackedColour* pixels;
  int64_t width, height, stride;
  PackedColour colour;
  int formula;

  // Blends the colour into (x, y) with weight a; points outside the bitmap are dropped.
  void Plot(int64_t x, int64_t y, int a) const {
    if (a <= 0 || x < 0 || y < 0 || x >= width || y >= height) return;
    PackedColour& d = pixels[y * stride + x];
    d = pixel_blend::Plot(d, colour, a, formula);
  }
  // Plots the inclusive run fromX..toX of row y, clipped to the bitmap.
  void Span(int64_t y, int64_t fromX, int64_t toX, int a) const {
    if (y < 0 || y >= height) return;
    for (int64_t x = std::max<int64_t>(fromX, 0); x <= std::min<int64_t>(toX, width - 1); ++x)
      Plot(x, y, a);
  }
};
