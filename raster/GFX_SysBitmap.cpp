/*
 * Keeps one DIB section selected into a memory DC, so GDI output and direct pixel writes reach the
 * same memory. The constructor creates the DC before calling SetSize, which refuses every size
 * without one. SetSize reuses a DIB that is large enough, leaving the row stride at the allocated
 * width, and otherwise replaces it through ReleaseDib.
 */
#include "raster/GFX_SysBitmap.h"

#include <climits>

GFX_SysBitmap::GFX_SysBitmap(int32_t width, int32_t height) {
  deviceContext_ = CreateCompatibleDC(nullptr);
  SetSize(width, height);
}

GFX_SysBitmap::~GFX_SysBitmap() {
  ReleaseDib();
  if (deviceContext_) DeleteDC(deviceContext_);
}

void GFX_SysBitmap::ReleaseDib() {
  // GDI does not delete a bitmap properly while a DC holds it, so this must precede DeleteObject.
  if (previousObject_) SelectObject(deviceContext_, previousObject_);
  previousObject_ = nullptr;
  if (dib_) DeleteObject(dib_);
  dib_ = nullptr;
  pixels_ = nullptr;
}

bool GFX_SysBitmap::SetSize(int32_t width, int32_t height) {
  if (!deviceContext_) {
    width_ = height_ = 0;
    pixels_ = nullptr;
    return false;
  }
  if (width == width_ && height == height_) return false;
  width_ = width;
  height_ = height;
  if (width > 0 && height > 0 && width <= allocatedWidth_ && height <= allocatedHeight_ && pixels_)
    return true;  // the storage only grows; a smaller size reuses it

  // Width 5 allocates 8; the upper bound keeps width + 3 from overflowing.
  allocatedWidth_ = width > 0 && width <= INT32_MAX - 3 ? (width + 3) & ~3 : 0;
  allocatedHeight_ = height;
  ReleaseDib();
  if (allocatedWidth_ < 1 || height < 1) {
    // Negative or zero sizes leave an empty bitmap, never a negative one.
    width_ = height_ = allocatedWidth_ = allocatedHeight_ = 0;
    return false;
  }
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = allocatedWidth_;
  info.bmiHeader.biHeight = -height;  // top-down rows
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  dib_ = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (dib_ && bits) {
    pixels_ = static_cast<PackedColour*>(bits);
    previousObject_ = SelectObject(deviceContext_, dib_);
  } else {
    if (dib_) DeleteObject(dib_);
    dib_ = nullptr;
    pixels_ = nullptr;
    width_ = height_ = allocatedWidth_ = allocatedHeight_ = 0;
  }
  return true;
}
