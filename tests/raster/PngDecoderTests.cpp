// Guards PNG decoding: every colour type becomes straight-alpha PackedColour pixels, corrupt
// and hostile data yields null, and the embedded knob strip decodes.
#include <gtest/gtest.h>

#include <windows.h>
#include <png.h>
#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "raster/PngDecoder.h"

namespace {
using Bytes = std::vector<unsigned char>;

// Each row holds packed bytes as PNG stores them: 16-bit samples high byte first, pixels under 8
// bits filled from the top bit. WritePng passes libpng only a pointer per row, so a row must hold
// at least width x channels x bitDepth bits, rounded up to bytes.
struct PngFixture {
  int width, height, bitDepth, colourType;
  std::vector<Bytes> rows;
  std::vector<png_color> palette;
  Bytes transparency;  // tRNS for palette images
};

// libpng's write callback. It runs once per piece of output, so it appends; the io pointer is the
// vector that WritePng registers.
void AppendToVector(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

// Writes a fixture with libpng's writer.
Bytes WritePng(const PngFixture& fixture) {
  Bytes out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng reports an error by jumping back here, so a fixture it refuses comes out as an empty
  // vector.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return Bytes();
  }
  png_set_write_fn(png, &out, AppendToVector, nullptr);
  png_set_IHDR(png, info, fixture.width, fixture.height, fixture.bitDepth, fixture.colourType, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  // Palette and transparency must be set before png_write_info, which writes their chunks ahead of
  // the image data.
  if (!fixture.palette.empty())
    png_set_PLTE(png, info, fixture.palette.data(), int(fixture.palette.size()));
  if (!fixture.transparency.empty())
    png_set_tRNS(png, info, fixture.transparency.data(), int(fixture.transparency.size()), nullptr);
  png_write_info(png, info);
  for (const Bytes& row : fixture.rows) png_write_row(png, row.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

GFX_MemBitmap* Decode(const Bytes& bytes) { return DecodePngMemory(bytes.data(), int32_t(bytes.size())); }

// RowStride counts pixels, not bytes, and may exceed the width.
PackedColour Pixel(GFX_IBitmap* bitmap, int x, int y) { return bitmap->PixelData()[y * bitmap->RowStride() + x]; }

// As PackedColour the four pixels are 0xFF0A141E, 0x00010203 in the top row and 0x80FF0000,
// 0x4000FF00 below.
Bytes RgbaFixture() {
  return WritePng({2, 2, 8, PNG_COLOR_TYPE_RGB_ALPHA,
                   {{10, 20, 30, 255, 1, 2, 3, 0}, {255, 0, 0, 128, 0, 255, 0, 64}}, {}, {}});
}

std::string TempPath(const char* name) {
  return std::string(::testing::TempDir()) + name;
}

// A failed ASSERT here returns from this helper only; the calling test is marked failed but runs
// on.
void WriteFile(const std::string& path, const Bytes& bytes) {
  FILE* file = std::fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::fclose(file);
}
}  // namespace

TEST(PngDecoder, EveryColourTypeBecomesStraightArgb) {
  struct Case {
    const char* name;
    PngFixture fixture;
    // Worked values: the 1-bit row 0xA0 is 1010 in its top four bits, so white, black, white,
    // black. The 16-bit samples 0x1234, 0xABCD, 0xFF01 keep just their high bytes; rescaling would
    // turn 0xFF01 into 0xFE. The tRNS list covers two of three palette entries, so the third stays
    // opaque.
    std::vector<PackedColour> expected;  // row-major
  } cases[] = {
      {"rgba", {2, 2, 8, PNG_COLOR_TYPE_RGB_ALPHA, {{10, 20, 30, 255, 1, 2, 3, 0}, {255, 0, 0, 128, 0, 255, 0, 64}}, {}, {}},
       {0xFF0A141E, 0x00010203, 0x80FF0000, 0x4000FF00}},
      {"rgb", {2, 1, 8, PNG_COLOR_TYPE_RGB, {{10, 20, 30, 200, 100, 50}}, {}, {}}, {0xFF0A141E, 0xFFC86432}},
      {"gray 1-bit", {4, 1, 1, PNG_COLOR_TYPE_GRAY, {{0xA0}}, {}, {}},
       {0xFFFFFFFF, 0xFF000000, 0xFFFFFFFF, 0xFF000000}},
      {"gray-alpha", {1, 1, 8, PNG_COLOR_TYPE_GRAY_ALPHA, {{0x40, 0x90}}, {}, {}}, {0x90404040}},
      {"rgb 16-bit", {1, 1, 16, PNG_COLOR_TYPE_RGB, {{0x12, 0x34, 0xAB, 0xCD, 0xFF, 0x01}}, {}, {}}, {0xFF12ABFF}},
      {"palette tRNS",
       {3, 1, 8, PNG_COLOR_TYPE_PALETTE, {{0, 1, 2}}, {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}}, {0, 128}},
       {0x00FF0000, 0x8000FF00, 0xFF0000FF}},
  };
  for (const Case& c : cases) {
    Bytes bytes = WritePng(c.fixture);
    ASSERT_FALSE(bytes.empty()) << c.name;
    GFX_MemBitmap* bitmap = Decode(bytes);
    ASSERT_NE(bitmap, nullptr) << c.name;
    EXPECT_EQ(bitmap->Width(), c.fixture.width);
    EXPECT_EQ(bitmap->Height(), c.fixture.height);
    // Index k maps to column k % width and row k / width; in the 2 x 2 case k = 3 is pixel (1, 1).
    for (size_t k = 0; k < c.expected.size(); ++k)
      EXPECT_EQ(Pixel(bitmap, int(k) % c.fixture.width, int(k) / c.fixture.width), c.expected[k])
          << c.name << " pixel " << k;
    delete bitmap;
  }
}

TEST(PngDecoder, CorruptAndHostileDataGivesNull) {
  Bytes good = RgbaFixture();
  Bytes truncated(good.begin(), good.begin() + good.size() / 2);
  Bytes badCrc = good;
  // The file ends with 4 bytes of image data CRC and the 12-byte end chunk, so 20 bytes from the
  // end is still data, and the stored CRC no longer matches.
  badCrc[good.size() - 20] ^= 0x55;  // inside the image data chunk
  Bytes badSignature = good;
  badSignature[1] = 'Q';
  // A header claiming 100000 x 100000 pixels, with a correct CRC.
  Bytes huge(good.begin(), good.begin() + 33);
  // 0x000186A0 is 100000, high byte first as PNG stores numbers.
  const unsigned char side[4] = {0x00, 0x01, 0x86, 0xA0};
  // Width sits at offset 16, after the 8-byte signature and the chunk's length and type; height
  // follows at 20.
  std::memcpy(&huge[16], side, 4);
  std::memcpy(&huge[20], side, 4);
  // The CRC covers the 4 type bytes and 13 header bytes from offset 12, not the length, and is
  // stored high byte first at 12 + 17 = 29. Without it the header would be refused for its
  // checksum, not its size.
  uLong crc = crc32(0, &huge[12], 17);
  for (int k = 0; k < 4; ++k) huge[29 + k] = static_cast<unsigned char>(crc >> (24 - 8 * k));
  huge.insert(huge.end(), good.begin() + 33, good.end());
  // The image data chunk states a length of about 1.4 GB: refused at the end of the data,
  // not read on to its stated end.
  Bytes longChunk = good;
  // The signature and header chunk take 8 + 25 = 33 bytes, so this is the top byte of the next
  // chunk's length.
  longChunk[33] = 0x56;


  struct Case {
    const char* name;
    Bytes bytes;
  } cases[] = {{"truncated", truncated}, {"bad crc", badCrc}, {"bad signature", badSignature},
               {"huge", huge}, {"chunk longer than the data", longChunk}, {"seven bytes", Bytes(good.begin(), good.begin() + 7)},
               {"signature only", Bytes(good.begin(), good.begin() + 8)}};
  for (const Case& c : cases) EXPECT_EQ(Decode(c.bytes), nullptr) << c.name;
  EXPECT_EQ(DecodePngMemory(nullptr, 100), nullptr);
  EXPECT_EQ(DecodePngMemory(good.data(), -1), nullptr);
}

// Checks only that damaged files are refused or decoded without a crash: it guards reads past
// the buffer and leaks, so it is meaningful under ASan (-DQMC_SANITIZE=ON).
TEST(PngDecoder, SurvivesRandomDamage) {
  Bytes good = WritePng({16, 16, 8, PNG_COLOR_TYPE_RGB_ALPHA, std::vector<Bytes>(16, Bytes(64, 0x5A)), {}, {}});
  // A fixed seed repeats the same damage on every run, so a failure can be reproduced.
  uint32_t seed = 12345;
  for (int round = 0; round < 300; ++round) {
    Bytes damaged = good;
    for (int flips = 0; flips < 3; ++flips) {
      seed = seed * 1664525u + 1013904223u;
      // Positions start at 8 to spare the signature; otherwise some rounds would be refused before
      // any chunk is parsed.
      damaged[8 + seed % (damaged.size() - 8)] ^= static_cast<unsigned char>(seed >> 24);
    }
    // The result may be null, which delete accepts.
    delete Decode(damaged);
  }
}

TEST(PngDecoder, FilesDecodeIntoNewOrGivenBitmaps) {
  std::string path = TempPath("qmc_fixture.png");
  WriteFile(path, RgbaFixture());
  GFX_IBitmap* fresh = DecodePngFile(path.c_str(), nullptr);
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(Pixel(fresh, 0, 0), 0xFF0A141Eu);
  delete fresh;
  // The given bitmap starts at another size, so the checks show that it is resized to the image
  // and returned itself, not a copy.
  GFX_MemBitmap given(50, 50);
  EXPECT_EQ(DecodePngFile(path.c_str(), &given), &given);
  EXPECT_EQ(given.Width(), 2);
  EXPECT_EQ(Pixel(&given, 1, 1), 0x4000FF00u);

  std::string empty = TempPath("qmc_empty.png");
  WriteFile(empty, Bytes());
  EXPECT_EQ(DecodePngFile(empty.c_str(), nullptr), nullptr);
  EXPECT_EQ(DecodePngFile(TempPath("qmc_missing.png").c_str(), nullptr), nullptr);
  EXPECT_EQ(DecodePngFile("\xFF\xFE invalid utf-8", nullptr), nullptr);
  std::remove(path.c_str());
  std::remove(empty.c_str());
}

TEST(PngDecoder, ExtensionCheckAndFilterText) {
  std::string upper = TempPath("qmc_upper.PNG");
  std::string backup = TempPath("qmc_fixture.png.bak");
  WriteFile(upper, RgbaFixture());
  WriteFile(backup, RgbaFixture());
  GFX_IBitmap* loaded = LoadPngByExtension(upper.c_str(), true, nullptr);
  EXPECT_NE(loaded, nullptr);
  delete loaded;
  // The file holds a valid PNG, so this null comes from its name; the same file loads below once
  // the check is off.
  EXPECT_EQ(LoadPngByExtension(backup.c_str(), true, nullptr), nullptr);
  EXPECT_EQ(LoadPngByExtension("png", true, nullptr), nullptr);
  EXPECT_EQ(LoadPngByExtension("dir.png/file", true, nullptr), nullptr);
  loaded = LoadPngByExtension(backup.c_str(), false, nullptr);
  EXPECT_NE(loaded, nullptr);
  delete loaded;
  std::remove(upper.c_str());
  std::remove(backup.c_str());

  // The text is two strings back to back, label then pattern, closed by an extra NUL. "*.PNG" with
  // its own NUL takes 6 bytes, so the byte at offset 6 from the pattern must be that closing NUL.
  const char* filter = PngFilterText();
  EXPECT_STREQ(filter, "PNG files (*.PNG)");
  EXPECT_STREQ(filter + std::strlen(filter) + 1, "*.PNG");
  EXPECT_EQ(filter[std::strlen(filter) + 1 + 6], '\0');
  ASSERT_NE(FirstImageFileLoader(), nullptr);
  EXPECT_EQ(FirstImageFileLoader()->filterText, &PngFilterText);
}

TEST(PngDecoder, EmbeddedKnobStripDecodesToSixtyFrames) {
  HMODULE self = GetModuleHandleA(nullptr);
  HRSRC resource = FindResourceA(self, MAKEINTRESOURCEA(101), "PNG");
  ASSERT_NE(resource, nullptr);
  DWORD size = SizeofResource(self, resource);
  // The resource memory belongs to the loaded module, so it is not freed here.
  const auto* bytes = static_cast<const unsigned char*>(LockResource(LoadResource(self, resource)));
  GFX_MemBitmap* strip = DecodePngMemory(bytes, int32_t(size));
  ASSERT_NE(strip, nullptr);
  EXPECT_EQ(strip->Width(), 200);
  EXPECT_EQ(strip->Height(), 12000);
  // Frames are stacked downwards, 200 rows each: frame n starts at row 200n, and frame 59 ends at
  // row 11999.
  for (int frame = 0; frame < 60; ++frame) {
    EXPECT_EQ(Pixel(strip, 0, frame * 200) >> 24, 0u) << frame;  // transparent corner
    EXPECT_EQ(Pixel(strip, 100, frame * 200 + 100), 0xFF1E2024u) << frame;  // the centre cap
  }
  // The pointer turns: frames differ from each other.
  EXPECT_NE(std::memcmp(strip->PixelData(), strip->PixelData() + 200 * strip->RowStride(),
                        200 * 4 * size_t(strip->RowStride())), 0);
  delete strip;
}
