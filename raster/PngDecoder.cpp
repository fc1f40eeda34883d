/*
 * Turns PNG bytes or files into PackedColour pixels by driving libpng. Both decoding entry points
 * set up a reader with CreateReader, attach an input and hand over to DecodeAttached, which checks
 * the header, lets libpng write straight into the bitmap and then repacks the bytes in place.
 * Errors jump from RefuseImage back into DecodeAttached, which frees the libpng structures on
 * success and failure alike. A static object enters the loader in the process-wide list.
 */
#include "raster/PngDecoder.h"

#include <windows.h>
#include <png.h>

#include <cctype>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
constexpr unsigned char kSignature[8] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
constexpr int kMaxPathUnits = 2048;

struct MemoryReader {
  const unsigned char* next;
  size_t left;
};

// A read past the end is an error, as it is for a file: handing out zero bytes instead let a
// chunk that states a length of a gigabyte be read, zero by zero, to its stated end.
void ReadFromMemory(png_structp png, png_bytep out, png_size_t count) {
  auto* reader = static_cast<MemoryReader*>(png_get_io_ptr(png));
  if (count > reader->left) png_error(png, "the data ends inside a chunk");
  std::memcpy(out, reader->next, count);
  reader->next += count;
  reader->left -= count;
}

// Damaged images are refused quietly: libpng's own handlers would print each error and
// warning to the host's standard error.
[[noreturn]] void RefuseImage(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void IgnoreWarning(png_structp, png_const_charp) {}

// Asks libpng for 8-bit A, R, G, B bytes whatever the image's own format.
void RequestArgbBytes(png_structp png, png_infop info, int bitDepth, int colourType) {
  bool hasAlpha = (colourType & PNG_COLOR_MASK_ALPHA) != 0;
  if (colourType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
  if (colourType == PNG_COLOR_TYPE_GRAY && bitDepth < 8) png_set_expand_gray_1_2_4_to_8(png);
  // Transparency can come from a tRNS chunk although the colour type has no alpha bit; hasAlpha
  // must record it, or the opaque filler would be requested below.
  if (png_get_valid(png, info, PNG_INFO_tRNS)) {
    png_set_tRNS_to_alpha(png);
    hasAlpha = true;
  }
  if (bitDepth == 16) png_set_strip_16(png);
  if (bitDepth < 8) png_set_packing(png);
  if (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA)
    png_set_gray_to_rgb(png);
  if (!hasAlpha) png_set_filler(png, 0xFF, PNG_FILLER_BEFORE);
  else png_set_swap_alpha(png);
  png_set_interlace_handling(png);
  // Must follow all the requests above: the row size checked in DecodeAttached reflects them only
  // after this update.
  png_read_update_info(png, info);
}

// Bytes A, R, G, B in memory become the word 0xAARRGGBB (bytes B, G, R, A).
void RepackRows(GFX_IBitmap* bitmap) {
  for (int32_t y = 0; y < bitmap->Height(); ++y) {
    PackedColour* row = bitmap->PixelData() + static_cast<ptrdiff_t>(y) * bitmap->RowStride();
    for (int32_t x = 0; x < bitmap->Width(); ++x) {
      // Opaque bytes FF 80 40 20 read as the word 0x204080FF and are stored as 0xFF804020; all
      // four are read before the store, so working in place is fine.
      const auto* bytes = reinterpret_cast<const unsigned char*>(&row[x]);
      row[x] = (PackedColour(bytes[0]) << 24) | (PackedColour(bytes[1]) << 16) |
               (PackedColour(bytes[2]) << 8) | PackedColour(bytes[3]);
    }
  }
}

// Runs libpng over a source already attached (memory reader or stdio). Kept free of objects
// with destructors: libpng's errors return here by longjmp.
GFX_IBitmap* DecodeAttached(png_structp png, png_infop info, GFX_IBitmap* into) {
  // Both change after setjmp and are read after a longjmp; without volatile their values would
  // then be indeterminate.
  GFX_MemBitmap* volatile created = nullptr;
  png_bytep* volatile rows = nullptr;
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    std::free(rows);
    delete created;
    return nullptr;
  }
  png_read_info(png, info);
  png_uint_32 width = 0, height = 0;
  int bitDepth = 0, colourType = 0;
  png_get_IHDR(png, info, &width, &height, &bitDepth, &colourType, nullptr, nullptr, nullptr);
  // 8192 x 8192 is exactly the limit and passes; 32768 x 32768 satisfies the side limits but is
  // refused here. The product is taken in 64 bits so it cannot wrap.
  if (uint64_t(width) * height > kPngMaxPixels) png_error(png, "image too large");
  RequestArgbBytes(png, info, bitDepth, colourType);
  if (png_get_rowbytes(png, info) != size_t(width) * 4) png_error(png, "unexpected row format");

  GFX_IBitmap* bitmap = into;
  if (bitmap) bitmap->SetSize(int32_t(width), int32_t(height));
  else bitmap = created = new GFX_MemBitmap(int32_t(width), int32_t(height));
  // Failed storage shows up as a changed size or null pixels, not in SetSize's return value.
  if (bitmap->Width() != int32_t(width) || bitmap->Height() != int32_t(height) || !bitmap->PixelData())
    png_error(png, "no memory for the bitmap");
  rows = static_cast<png_bytep*>(std::malloc(sizeof(png_bytep) * height));
  if (!rows) png_error(png, "no memory for the rows");
  // Rows follow the bitmap's stride: a new bitmap 5 pixels wide has them 8 apart.
  for (png_uint_32 y = 0; y < height; ++y)
    rows[y] = reinterpret_cast<png_bytep>(bitmap->PixelData() + size_t(y) * bitmap->RowStride());
  png_read_image(png, rows);
  // The jump buffer goes with the structure, so no libpng call may follow.
  png_destroy_read_struct(&png, &info, nullptr);
  std::free(rows);
  RepackRows(bitmap);
  return bitmap;
}

bool CreateReader(png_structp& png, png_infop& info) {
  png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, RefuseImage, IgnoreWarning);
  if (!png) return false;
  info = png_create_info_struct(png);
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return false;
  }
  png_set_user_limits(png, kPngMaxSide, kPngMaxSide);
  png_set_chunk_malloc_max(png, kPngMaxChunkBytes);
  png_set_chunk_cache_max(png, kPngMaxCachedChunks);
  return true;
}

// Tries the path as strict UTF-8 first; if it is malformed, too long or does not open, the raw
// bytes go to fopen.
FILE* OpenForReading(const char* path) {
  WCHAR widePath[kMaxPathUnits + 1];
  int units = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path, -1, widePath, kMaxPathUnits + 1);
  static const WCHAR kReadBinary[] = {'r', 'b', 0};
  FILE* file = units > 0 ? _wfopen(widePath, kReadBinary) : nullptr;
  return file ? file : std::fopen(path, "rb");
}

bool SameTextIgnoringCase(const char* a, const char* b) {
  for (; *a && *b; ++a, ++b)
    if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b)))
      return false;
  return *a == *b;
}

// A function-local static exists from its first use, so registration does not depend on the
// initialisation order of other files' statics.
ImageFileLoader*& LoaderListHead() {
  static ImageFileLoader* head = nullptr;
  return head;
}

struct RegisterPngLoader {
  ImageFileLoader record{LoadPngByExtension, PngFilterText, nullptr};
  RegisterPngLoader() {
    record.next = LoaderListHead();
    LoaderListHead() = &record;
  }
} registerPngLoader;
}  // namespace

GFX_MemBitmap* DecodePngMemory(const unsigned char* data, int32_t length) {
  if (!data || length < 8 || std::memcmp(data, kSignature, 8) != 0) return nullptr;
  png_structp png = nullptr;
  png_infop info = nullptr;
  if (!CreateReader(png, info)) return nullptr;
  MemoryReader reader{data, size_t(length)};
  png_set_read_fn(png, &reader, ReadFromMemory);
  // The cast holds because a null target makes DecodeAttached create a GFX_MemBitmap.
  return static_cast<GFX_MemBitmap*>(DecodeAttached(png, info, nullptr));
}

GFX_IBitmap* DecodePngFile(const char* path, GFX_IBitmap* into) {
  if (!path) return nullptr;
  FILE* file = OpenForReading(path);
  if (!file) return nullptr;
  png_structp png = nullptr;
  png_infop info = nullptr;
  GFX_IBitmap* result = nullptr;
  if (CreateReader(png, info)) {
    png_init_io(png, file);
    result = DecodeAttached(png, info, into);
  }
  std::fclose(file);
  return result;
}

GFX_IBitmap* LoadPngByExtension(const char* path, bool checkExtension, GFX_IBitmap* into) {
  if (!path) return nullptr;
  if (checkExtension) {
    // Stopping at separators too keeps a folder's dot out: "a.png/pic" gives "/pic", which fails
    // the comparison, while "a.b/pic.PNG" gives ".PNG".
    const char* tail = path;
    for (const char* p = path + std::strlen(path); p > path; --p)
      if (p[-1] == '.' || p[-1] == '/' || p[-1] == '\\') {
        tail = p - 1;
        break;
      }
    if (!SameTextIgnoringCase(tail, ".png")) return nullptr;
  }
  return DecodePngFile(path, into);
}

// The literal's implicit terminator supplies the second closing zero.
const char* PngFilterText() { return "PNG files (*.PNG)\0*.PNG\0"; }

ImageFileLoader* FirstImageFileLoader() { return LoaderListHead(); }
