// FillRectangle and CopyBitmap at full opacity against plain word fills and memcpy of the
// same rows, over the editor's 410 x 485 back buffer.
#include <benchmark/benchmark.h>

#include <cstring>

#include "raster_side_by_side.h"
#include "raster/GFX_MemBitmap.h"
#include "raster/GFX_SysBitmap.h"
#include "raster/RasterOps.h"

namespace {
// Each benchmark pairs one raster operation with a plain loop over the same 410 x 485 pixels and
// hands both to RunSideBySide, which times them alternately and reports the ratio. The bitmaps are
// made before the loop, so their allocation stays out of the times.
constexpr int kWidth = 410, kHeight = 485;

void BM_FillRectangleVsWordFill(benchmark::State& state) {
  GFX_SysBitmap bitmap(kWidth, kHeight);
  PackedColour* pixels = bitmap.PixelData();
  // The stride counts pixels, since it is added to a PackedColour pointer.
  int stride = bitmap.RowStride();
  RunSideBySide(
      state, "fill_ns", "word_fill_ns",
      [&] { FillRectangle(&bitmap, 0, 0, kWidth, kHeight, 0xFF191919, 1.0f, BlendUseAlpha); },
      [&] {
        for (int y = 0; y < kHeight; ++y) {
          PackedColour* row = pixels + y * stride;
          for (int x = 0; x < kWidth; ++x) row[x] = 0xFF191919;
        }
      });
}
BENCHMARK(BM_FillRectangleVsWordFill);

void BM_CopyBitmapVsMemcpy(benchmark::State& state) {
  GFX_SysBitmap target(kWidth, kHeight);
  GFX_MemBitmap source(kWidth, kHeight);
  // The factor 4 turns the stride from pixels into bytes; any row padding beyond kWidth is filled
  // too.
  std::memset(source.PixelData(), 0x5A, size_t(source.RowStride()) * kHeight * 4);
  RunSideBySide(
      state, "copy_ns", "memcpy_ns",
      [&] { CopyBitmap(&target, &source, 0, 0, nullptr, 1.0f, BlendCopy); },
      [&] {
        for (int y = 0; y < kHeight; ++y)
          std::memcpy(target.PixelData() + y * target.RowStride(), source.PixelData() + y * source.RowStride(),
                      kWidth * 4);
      });
}
BENCHMARK(BM_CopyBitmapVsMemcpy);
}  // namespace

BENCHMARK_MAIN();
