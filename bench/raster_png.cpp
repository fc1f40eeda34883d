// Decoding the 200 x 12000 knob strip with our decoder against libpng's simplified API
// reading the same bytes into a plain buffer.
#include <benchmark/benchmark.h>

#include <windows.h>
#include <png.h>

#include <vector>

#include "raster_side_by_side.h"
#include "raster/PngDecoder.h"

namespace {
// Decodes the same embedded PNG twice per iteration, once with DecodePngMemory and once with
// libpng, timed alternately by RunSideBySide. The last argument, 1e6, divides nanoseconds into the
// milliseconds the counter names promise.
void BM_DecodeKnobStripVsPngImage(benchmark::State& state) {
  HMODULE self = GetModuleHandleA(nullptr);
  HRSRC resource = FindResourceA(self, MAKEINTRESOURCEA(101), "PNG");
  if (!resource) {
    state.SkipWithError("no knob strip resource");
    return;
  }
  const auto* bytes = static_cast<const unsigned char*>(LockResource(LoadResource(self, resource)));
  DWORD size = SizeofResource(self, resource);
  // Four bytes per BGRA pixel, 9,600,000 in all; the image must not be larger, as libpng is not
  // told the buffer's size.
  std::vector<unsigned char> plain(size_t(200) * 12000 * 4);
  RunSideBySide(
      state, "decoder_ms", "png_image_ms",
      [&] {
        GFX_MemBitmap* strip = DecodePngMemory(bytes, int32_t(size));
        benchmark::DoNotOptimize(strip);
        // Freeing the bitmap counts towards the decoder's time, while the libpng side reuses one
        // buffer.
        delete strip;
      },
      [&] {
        png_image image = {};
        image.version = PNG_IMAGE_VERSION;
        png_image_begin_read_from_memory(&image, bytes, size);
        image.format = PNG_FORMAT_BGRA;
        // A row stride of 0 means tightly packed rows.
        png_image_finish_read(&image, nullptr, plain.data(), 0, nullptr);
        png_image_free(&image);
        benchmark::DoNotOptimize(plain.data());
      },
      1e6);
}
BENCHMARK(BM_DecodeKnobStripVsPngImage)->Unit(benchmark::kMillisecond);
}  // namespace

BENCHMARK_MAIN();
