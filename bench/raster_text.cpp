// A 20-character label drawn from the glyph cache against the layer's DrawText, per glyph.
#include <benchmark/benchmark.h>

#include <windows.h>

#include <cstring>

#include "raster_side_by_side.h"
#include "raster/GFX_CachedFont.h"
#include "raster/GFX_SysBitmap.h"

namespace {
const char kLabel[] = "Feedback Level 100 %";  // 20 characters
static_assert(sizeof kLabel - 1 == 20, "the label has 20 characters");

HFONT MakeFont() {
  return CreateFontA(12, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "Verdana");
}

void BM_GlyphCacheVsDrawText(benchmark::State& state) {
  GFX_SysBitmap bitmap(410, 40);
  GFX_CachedFont cached, native;
  cached.AdoptGdiFont(MakeFont(), FontOwnsHandle);  // no native preference: the glyph cache
  native.AdoptGdiFont(MakeFont(), FontOwnsHandle | FontPreferNative);
  cached.SetInkColour(0xFF000000);
  native.SetInkColour(0xFF000000);
  const uint32_t format = DT_SINGLELINE | DT_VCENTER | DT_NOCLIP;
  IBounds box{4, 4, 400, 36};
  cached.RenderText(&bitmap, kLabel, -1, &box, format);  // warm both caches
  native.RenderText(&bitmap, kLabel, -1, &box, format);
  RunSideBySide(
      state, "cached_ns_per_glyph", "drawtext_ns_per_glyph",
      [&] { cached.RenderText(&bitmap, kLabel, -1, &box, format); },
      [&] { native.RenderText(&bitmap, kLabel, -1, &box, format); }, 20.0);
}
BENCHMARK(BM_GlyphCacheVsDrawText);
}  // namespace

BENCHMARK_MAIN();
