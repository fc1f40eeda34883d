// The four raster operations. Each takes the destination first, ignores a missing bitmap,
// clips to it silently and never writes outside it. Opacity runs from 0 to 1: larger values
// count as 1, and NaN or values of 0 and below draw nothing.
#pragma once

#include "raster/GFX_IBitmap.h"

void FillRectangle(GFX_IBitmap* bitmap, int32_t x, int32_t y, int32_t width, int32_t height,
                   PackedColour colour, float opacity, int32_t mode);

// Both end points are drawn. Only the low byte of the mode is read.
void DrawLineSegment(GFX_IBitmap* bitmap, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                     PackedColour colour, float opacity, int32_t mode, bool antialias);

// Anti-aliased at the rim; radius 0 fills the centre pixel. Only the low byte of the mode is
// read. Non-finite arguments, or coordinates beyond +-kMaxDiscCoordinate, draw nothing.
void FillDisc(GFX_IBitmap* bitmap, float cx, float cy, float radius, PackedColour colour,
              float opacity, int32_t mode);
constexpr float kMaxDiscCoordinate = 1048576.0f;

// Source rectangle as (left, top, right, bottom); null copies the whole source.
struct GFX_SourceRect {
  int32_t left, top, right, bottom;
};
void CopyBitmap(GFX_IBitmap* destination, GFX_IBitmap* source, int32_t x, int32_t y,
                const GFX_SourceRect* sourceRect, float opacity, int32_t mode);
