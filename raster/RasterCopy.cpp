// CopyBitmap: verbatim row copies, the half form, the copy formula, and source-over
// compositing with straight alpha.
#include <algorithm>
#include <cstring>

#include "raster/PixelBlend.h"
#include "raster/RasterOps.h"

using namespace pixel_blend;

namespace {
// Source over destination with straight alpha; `a` scales the source pixel's own alpha.
inline uint32_t SourceOver(uint32_t d, uint32_t s, int a, int formula) {
  uint32_t sourceAlpha = s >> 24;
  if (sourceAlpha == 0) return d;
  if (a == 256 && sourceAlpha == 255 && formula == BlendCopy) return s;
  int weight = a * int(sourceAlpha + 1) / 256;
  uint32_t alpha = std::min<uint32_t>(255, (d >> 24) + uint32_t(weight * 255 / 256));
  return (alpha << 24) | (uint32_t(Channel((d >> 16) & 0xFF, (s >> 16) & 0xFF, weight, formula)) << 16) |
         (uint32_t(Channel((d >> 8) & 0xFF, (s >> 8) & 0xFF, weight, formula)) << 8) |
         uint32_t(Channel(d & 0xFF, s & 0xFF, weight, formula));
}

template <typename PixelOp>
void BlendRows(PackedColour* to, const PackedColour* from, int64_t toStride, int64_t fromStride,
               int64_t width, int64_t height, PixelOp op) {
  for (int64_t y = 0; y < height; ++y) {
    PackedColour* target = to + y * toStride;
    const PackedColour* source = from + y * fromStride;
    for (int64_t x = 0; x < width; ++x) target[x] = op(target[x], source[x]);
  }
}
}  // namespace

void CopyBitmap(GFX_IBitmap* destination, GFX_IBitmap* source, int32_t x, int32_t y,
                const GFX_SourceRect* sourceRect, float opacity, int32_t mode) {
  if (!destination || !source || !KnownFormula(mode)) return;
  int a = OpacityToWeight(opacity);
  PackedColour* to = destination->PixelData();
  const PackedColour* from = source->PixelData();
  if (a == 0 || !to || !from) return;

  int64_t left = 0, top = 0, right = source->Width(), bottom = source->Height();
  int64_t destX = x, destY = y;
  if (sourceRect) {
    left = sourceRect->left, top = sourceRect->top;
    right = std::min<int64_t>(sourceRect->right, right);
    bottom = std::min<int64_t>(sourceRect->bottom, bottom);
  }
  // A source rectangle starting outside the source shifts where its visible part lands.
  if (left < 0) destX -= left, left = 0;
  if (top < 0) destY -= top, top = 0;
  // A destination outside the bitmap shifts where the copy starts in the source.
  if (destX < 0) left -= destX, destX = 0;
  if (destY < 0) top -= destY, destY = 0;
  int64_t width = std::min<int64_t>(right - left, destination->Width() - destX);
  int64_t height = std::min<int64_t>(bottom - top, destination->Height() - destY);
  if (width < 1 || height < 1) return;

  int64_t toStride = destination->RowStride(), fromStride = source->RowStride();
  PackedColour* target = to + destY * toStride + destX;
  const PackedColour* origin = from + top * fromStride + left;
  if (destination == source && target > origin) {
    // Copying within one bitmap downwards: walk the rows from the bottom so none is read
    // after it was written.
    target += (height - 1) * toStride, origin += (height - 1) * fromStride;
    toStride = -toStride, fromStride = -fromStride;
  }
  int formula = mode & 0xFF;
  bool useAlpha = (mode & BlendUseAlpha) != 0;
  if (useAlpha) {
    BlendRows(target, origin, toStride, fromStride, width, height,
              [a, formula](uint32_t d, uint32_t s) { return SourceOver(d, s, a, formula); });
  } else if (formula == BlendCopy && a == 256) {
    for (int64_t row = 0; row < height; ++row)
      std::memmove(target + row * toStride, origin + row * fromStride, size_t(width) * 4);
  } else if (formula == BlendCopy && a == 128) {
    BlendRows(target, origin, toStride, fromStride, width, height, Half);
  } else {
    BlendRows(target, origin, toStride, fromStride, width, height,
              [a, formula](uint32_t d, uint32_t s) { return AllChannels(d, s, a, formula); });
  }
}
