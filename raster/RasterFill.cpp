// FillRectangle, with word-wide paths for the exact fractions of copy mode.
#include <algorithm>
#include <cstring>

#include "raster/PixelBlend.h"
#include "raster/RasterOps.h"

using namespace pixel_blend;

namespace {
// Rewrites each pixel of the block with op(old value). The stride counts pixels, not bytes,
// because it is added to a PackedColour pointer, and the row offset is widened first so that y *
// stride cannot overflow 32 bits.
template <typename PixelOp>
void ForEachPixel(PackedColour* first, int32_t stride, int32_t width, int32_t height, PixelOp op) {
  for (int32_t y = 0; y < height; ++y) {
    PackedColour* row = first + static_cast<ptrdiff_t>(y) * stride;
    for (int32_t x = 0; x < width; ++x) row[x] = op(row[x]);
  }
}
}  // namespace

void FillRectangle(GFX_IBitmap* bitmap, int32_t x, int32_t y, int32_t width, int32_t height,
                   PackedColour colour, float opacity, int32_t mode) {
  if (!bitmap || !KnownFormula(mode)) return;
  if (mode & BlendUseAlpha) opacity *= static_cast<float>(colour >> 24) / 255.0f;
  PackedColour* pixels = bitmap->PixelData();
  int64_t left = x, top = y, w = width, h = height;
  // Cutting at the left or top edge shortens the size too: x = -3 with width 10 becomes left 0,
  // width 7. The sums are 64-bit, so extreme arguments do not wrap.
  if (left < 0) w += left, left = 0;
  if (top < 0) h += top, top = 0;
  int a = OpacityToWeight(opacity);
  if (a == 0 || !pixels || w < 1 || h < 1 || left >= bitmap->Width() || top >= bitmap->Height())
    return;
  w = std::min<int64_t>(w, bitmap->Width() - left);
  h = std::min<int64_t>(h, bitmap->Height() - top);
  int32_t stride = bitmap->RowStride();
  PackedColour* first = pixels + top * stride + left;
  int32_t cols = static_cast<int32_t>(w), rows = static_cast<int32_t>(h);
  int formula = mode & 0xFF;
  const uint32_t c = colour;
  if (formula == BlendCopy && a == 256) {
    // One row of words, then row copies: the C library's copy uses the widest stores.
    std::fill_n(first, cols, c);
    for (int32_t row = 1; row < rows; ++row)
      std::memcpy(first + static_cast<ptrdiff_t>(row) * stride, first, static_cast<size_t>(cols) * 4);
  } else if (formula == BlendCopy && a == 128) {
    // The mask drops the bit that each channel's shift pushes into its neighbour. Channels 200
    // over 100 give 100 + 50 = 150, and two halves reach at most 254, so no carry crosses
    // channels.
    const uint32_t half = (c >> 1) & kLow7;
    ForEachPixel(first, stride, cols, rows, [half](uint32_t d) { return ((d >> 1) & kLow7) + half; });
  } else if (formula == BlendCopy && a == 64) {
    const uint32_t part = (c >> 2) & kLow6;
    ForEachPixel(first, stride, cols, rows,
                 [part](uint32_t d) { return ((d >> 1) & kLow7) + ((d >> 2) & kLow6) + part; });
  } else if (formula == BlendCopy && a == 192) {
    // Three quarters is built as a half plus a quarter: channel 200 gives 100 + 50, and a
    // destination of 100 adds 25, making 175.
    const uint32_t part = ((c >> 1) & kLow7) + ((c >> 2) & kLow6);
    ForEachPixel(first, stride, cols, rows, [part](uint32_t d) { return part + ((d >> 2) & kLow6); });
  } else {
    ForEachPixel(first, stride, cols, rows,
                 [c, a, formula](uint32_t d) { return WithOpacityAlpha(d, c, a, formula); });
  }
}
