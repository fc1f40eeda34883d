// PNG images into bitmaps, decoded by libpng. Every pixel comes out as a PackedColour with
// straight alpha (opaque where the image has none); no gamma or colour-space conversion.
//
// Bad data never yields a partial bitmap: the result is null, libpng's structures are freed
// and files closed. Images wider or higher than kPngMaxSide, or with more than kPngMaxPixels
// pixels, are refused before any pixel memory is taken.
#pragma once

#include <cstdint>

#include "raster/GFX_MemBitmap.h"

constexpr uint32_t kPngMaxSide = 32768;
constexpr uint64_t kPngMaxPixels = uint64_t(64) << 20;  // 256 MiB of pixels
// libpng's own caps for ancillary chunks, so a hostile file cannot make it buffer much.
constexpr uint32_t kPngMaxChunkBytes = 8u << 20;
constexpr uint32_t kPngMaxCachedChunks = 1000;

// Decodes PNG bytes; the caller owns the new bitmap. Null for fewer than 8 bytes, a wrong
// signature or any decoding failure.
GFX_MemBitmap* DecodePngMemory(const unsigned char* data, int32_t length);

// Decodes a PNG file (UTF-8 path). Fills `into` (resized to the image) when given, otherwise
// returns a new bitmap owned by the caller. Null on any failure.
GFX_IBitmap* DecodePngFile(const char* path, GFX_IBitmap* into);

// As DecodePngFile; with `checkExtension` the path must end in ".png" (any case).
GFX_IBitmap* LoadPngByExtension(const char* path, bool checkExtension, GFX_IBitmap* into);

// File-dialog filter in the Win32 list form: description, zero, pattern, two zeros.
const char* PngFilterText();

// The process-wide list of image-file loaders; the PNG loader enters itself at start-up.
struct ImageFileLoader {
  GFX_IBitmap* (*load)(const char* path, bool checkExtension, GFX_IBitmap* into);
  const char* (*filterText)();
  ImageFileLoader* next;
};
ImageFileLoader* FirstImageFileLoader();
