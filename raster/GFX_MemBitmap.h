// A bitmap in a heap buffer whose pixels start on a 64-byte boundary; rows are padded to
// 4 pixels. It has no device context, so GDI cannot draw into it.
#pragma once

#include "raster/GFX_IBitmap.h"

class GFX_MemBitmap : public GFX_IBitmap {
 public:
  GFX_MemBitmap(int32_t width, int32_t height);  // 0 x 0 unless both are positive
  ~GFX_MemBitmap() override;
  GFX_MemBitmap(const GFX_MemBitmap&) = delete;
  GFX_MemBitmap& operator=(const GFX_MemBitmap&) = delete;

  PackedColour* PixelData() override;
  int32_t Width() override { return width_; }
  int32_t Height() override { return height_; }
  int32_t RowStride() override { return (width_ + kRowAlignMask) & ~kRowAlignMask; }
  bool IsBottomUp() override { return false; }
  // Grows the buffer with a quarter of head-room; a failed allocation leaves 0 x 0.
  bool SetSize(int32_t width, int32_t height) override;
  HDC DeviceContext() override { return nullptr; }
  int32_t QueryExtension(int32_t, void*) override { return 0; }

  // Largest pixel block one bitmap may hold; larger sizes fail like an allocation failure.
  static constexpr int64_t kMaxBytes = int64_t(1) << 30;

 private:
  static constexpr int32_t kRowAlignMask = 3;
  static constexpr int32_t kAlignSlack = 63;

  void* buffer_ = nullptr;
  int32_t width_ = 0;
  int32_t height_ = 0;
  int32_t allocatedBytes_ = 0;
};
