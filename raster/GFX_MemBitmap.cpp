/*
 * Grows one heap block to fit the requested size and hands out its pixels from the first 64-byte
 * boundary inside it. SetSize stores the new size first and zeroes it again when no buffer is
 * left, so a non-zero size implies storage. PixelData derives the boundary on each call, so a
 * pointer taken before a growing SetSize must be fetched again.
 */
#include "raster/GFX_MemBitmap.h"

#include <cstdlib>

GFX_MemBitmap::GFX_MemBitmap(int32_t width, int32_t height) {
  if (width > 0 && height > 0) SetSize(width, height);
}

GFX_MemBitmap::~GFX_MemBitmap() { std::free(buffer_); }

PackedColour* GFX_MemBitmap::PixelData() {
  if (!buffer_) return nullptr;
  auto address = reinterpret_cast<uintptr_t>(buffer_);
  return reinterpret_cast<PackedColour*>((address + kAlignSlack) & ~uintptr_t(kAlignSlack));
}

bool GFX_MemBitmap::SetSize(int32_t width, int32_t height) {
  if (width == width_ && height == height_) return false;
  width_ = width;
  height_ = height;
  int64_t stride = width > 0 ? (int64_t(width) + kRowAlignMask) & ~int64_t(kRowAlignMask) : 0;
  int64_t bytes = height > 0 ? int64_t(height) * stride * 4 : 0;
  if (bytes > 0 && bytes <= kMaxBytes) {
    if (!buffer_) {
      buffer_ = std::malloc(static_cast<size_t>(bytes + kAlignSlack));
      allocatedBytes_ = buffer_ ? static_cast<int32_t>(bytes) : 0;
    } else if (allocatedBytes_ < bytes) {
      // 100 x 100 pixels need 40000 bytes and get 50000 here, so growing to 100 x 125 later
      // reallocates nothing.
      int64_t roomy = bytes / 4 * 5;
      void* grown = std::realloc(buffer_, static_cast<size_t>(roomy + kAlignSlack));
      if (grown) {
        buffer_ = grown;
        allocatedBytes_ = static_cast<int32_t>(roomy);
      } else {
        std::free(buffer_);
        buffer_ = std::malloc(static_cast<size_t>(bytes + kAlignSlack));
        allocatedBytes_ = buffer_ ? static_cast<int32_t>(bytes) : 0;
      }
    }
  } else {
    std::free(buffer_);
    buffer_ = nullptr;
    allocatedBytes_ = 0;
  }
  if (!buffer_) width_ = height_ = 0;
  return true;
}
