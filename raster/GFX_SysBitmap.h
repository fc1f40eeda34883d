// A bitmap backed by a top-down 32-bit DIB section, selected into its own memory DC so GDI
// text can be drawn into it.
#pragma once

#include "raster/GFX_IBitmap.h"

class GFX_SysBitmap : public GFX_IBitmap {
 public:
  GFX_SysBitmap(int32_t width, int32_t height);
  ~GFX_SysBitmap() override;
  GFX_SysBitmap(const GFX_SysBitmap&) = delete;
  GFX_SysBitmap& operator=(const GFX_SysBitmap&) = delete;

  PackedColour* PixelData() override { return pixels_; }
  int32_t Width() override { return width_; }
  int32_t Height() override { return height_; }
  int32_t RowStride() override { return allocatedWidth_; }
  bool IsBottomUp() override { return false; }
  // Keeps the DIB when the new size fits in it; otherwise makes a new one of width rounded
  // up to 4 pixels. A failed DIB leaves 0 x 0 without pixels.
  bool SetSize(int32_t width, int32_t height) override;
  HDC DeviceContext() override { return deviceContext_; }
  int32_t QueryExtension(int32_t, void*) override { return 0; }

 private:
  void ReleaseDib();

  int32_t width_ = 0;
  int32_t height_ = 0;
  HDC deviceContext_ = nullptr;
  PackedColour* pixels_ = nullptr;
  int32_t allocatedWidth_ = 0;
  int32_t allocatedHeight_ = 0;
  HBITMAP dib_ = nullptr;
  HGDIOBJ previousObject_ = nullptr;  // selected back before the DIB is deleted
};
