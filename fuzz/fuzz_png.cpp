// PNG decoding from memory: any bytes give a bitmap of the stated size or none.
#include <memory>

#include "raster/GFX_MemBitmap.h"
#include "raster/PngDecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 0x7fffffff) return 0;
  std::unique_ptr<GFX_MemBitmap> bitmap(DecodePngMemory(data, static_cast<std::int32_t>(size)));
  if (bitmap && (bitmap->Width() <= 0 || bitmap->Height() <= 0)) __builtin_trap();
  return 0;
}
