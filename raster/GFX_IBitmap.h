// The common interface of the two bitmap kinds. Pixels are PackedColour words, rows top-down:
// pixel (x, y) is at PixelData() + y * RowStride() + x.
#pragma once

#include <windows.h>

#include <cstdint>

#include "raster/PackedColour.h"

class GFX_IBitmap {
 public:
  virtual ~GFX_IBitmap() = default;
  virtual PackedColour* PixelData() = 0;  // pixel (0, 0), or null without storage
  virtual int32_t Width() = 0;
  virtual int32_t Height() = 0;
  virtual int32_t RowStride() = 0;  // pixels from one row to the next
  virtual bool IsBottomUp() = 0;    // false for both kinds
  // Changes the logical size; true when the size changed. Storage never shrinks.
  virtual bool SetSize(int32_t width, int32_t height) = 0;
  virtual HDC DeviceContext() = 0;  // a DC with the bitmap selected, or null
  virtual int32_t QueryExtension(int32_t id, void* data) = 0;  // no extensions: always 0
};
