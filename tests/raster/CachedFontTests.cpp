// Guards both text paths of the cached font: which path is taken, measuring, drawing inside
// the clip, alignment, the glyph cache's special characters and the line rules.
#include <gtest/gtest.h>

#include <windows.h>
#include <qmc_layer.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "raster/FontStateLock.h"
#include "raster/GFX_CachedFont.h"
#include "raster/GFX_MemBitmap.h"
#include "raster/GFX_SysBitmap.h"
#include "raster/RasterOps.h"
#include "raster/Utf8Units.h"

namespace {
constexpr uint32_t kEditorFormat = DT_SINGLELINE | DT_VCENTER | DT_NOCLIP;

HFONT MakeFont(int height) {
  return CreateFontA(height, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "DejaVu Sans");
}

void Clear(GFX_IBitmap& bitmap, PackedColour colour) {
  for (int k = 0; k < bitmap.RowStride() * bitmap.Height(); ++k) bitmap.PixelData()[k] = colour;
}

IBounds InkBounds(GFX_IBitmap& bitmap, PackedColour background) {
  IBounds ink{bitmap.Width(), bitmap.Height(), -1, -1};
  for (int y = 0; y < bitmap.Height(); ++y)
    for (int x = 0; x < bitmap.Width(); ++x)
      if (bitmap.PixelData()[y * bitmap.RowStride() + x] != background) {
        ink.left = std::min(ink.left, x), ink.top = std::min(ink.top, y);
        ink.right = std::max(ink.right, x + 1), ink.bottom = std::max(ink.bottom, y + 1);
      }
  return ink;
}

class CachedFont : public ::testing::Test {
 protected:
  void SetUp() override {
    GFX_CachedFont::ForgetWineAnswer();
    native.AdoptGdiFont(MakeFont(16), FontOwnsHandle | FontPreferNative);
    cached.AdoptGdiFont(MakeFont(16), FontOwnsHandle);  // no native preference: glyph cache
  }
  void TearDown() override {
    QmcLayerSetRegistryKey(HKEY_LOCAL_MACHINE, "Software\\Wine", FALSE);
    GFX_CachedFont::ForgetWineAnswer();
  }
  int32_t Width(GFX_CachedFont& font, const char* text, uint32_t format = DT_SINGLELINE) {
    IBounds box;
    font.RenderText(nullptr, text, -1, &box, format | DT_CALCRECT);
    return box.right;
  }
  GFX_CachedFont native, cached;
};
}  // namespace

TEST_F(CachedFont, AdoptingReadsTheLineHeight) {
  EXPECT_EQ(native.LineHeight(), 16);
  EXPECT_NE(GFX_CachedFont::SharedGlyphBitmap(), nullptr);
  EXPECT_GE(GFX_CachedFont::SharedGlyphBitmap()->Width(), 256);
  EXPECT_EQ(native.SetInkColour(0xFF102030), 0u);
  EXPECT_EQ(native.InkColour(), 0xFF102030u);
  EXPECT_EQ(native.SetPaperMode(OPAQUE), TRANSPARENT);
}

TEST_F(CachedFont, MeasuringWithoutABitmapWorksOnBothPaths) {
  IBounds gdi{5, 7, 0, 0};
  EXPECT_EQ(native.RenderText(nullptr, "Bypass", -1, &gdi, DT_CALCRECT | DT_SINGLELINE), 16);
  EXPECT_NE(GFX_CachedFont::SharedTextBitmap(), nullptr);
  EXPECT_EQ(gdi.bottom, 7 + 16);
  IBounds glyphs{5, 7, 0, 0};
  EXPECT_GT(cached.RenderText(nullptr, "Bypass", -1, &glyphs, DT_CALCRECT | DT_SINGLELINE), 0);
  EXPECT_NEAR(glyphs.right, gdi.right, 2);  // same advances, at most an overhang apart
  IBounds none;
  EXPECT_EQ(native.RenderText(nullptr, "x", -1, &none, DT_SINGLELINE), 0);  // drawing needs a bitmap
}

TEST_F(CachedFont, OpaqueInkTakesGdiAndInkAlphaTakesTheGlyphCache) {
  GFX_SysBitmap bitmap(120, 30);
  Clear(bitmap, 0xFFFFFFFF);
  native.SetInkColour(0xFF000000);
  IBounds box{0, 0, 120, 30};
  long calls = QmcLayerDrawTextCalls();
  native.RenderText(&bitmap, "Mix", -1, &box, DT_SINGLELINE);
  EXPECT_EQ(QmcLayerDrawTextCalls(), calls + 1);
  native.RenderText(&bitmap, "Mix", -1, &box, DT_SINGLELINE | TextUseInkAlpha);  // fills the cache
  calls = QmcLayerDrawTextCalls();
  GFX_SysBitmap faint(120, 30);
  Clear(faint, 0xFFFFFFFF);
  native.SetInkColour(0x80000000);
  native.RenderText(&faint, "Mix", -1, &box, DT_SINGLELINE | TextUseInkAlpha);
  EXPECT_EQ(QmcLayerDrawTextCalls(), calls);  // every glyph came from the cache
  // At ink alpha 128/255 the darkest pixel is about half way to black.
  int darkest = 255;
  for (int k = 0; k < faint.RowStride() * faint.Height(); ++k)
    darkest = std::min<int>(darkest, faint.PixelData()[k] & 0xFF);
  EXPECT_NEAR(darkest, 127, 3);
}

TEST_F(CachedFont, UnderWineEveryTextTakesTheGlyphCache) {
  QmcLayerSetRegistryKey(HKEY_LOCAL_MACHINE, "Software\\Wine", TRUE);
  GFX_CachedFont::ForgetWineAnswer();
  EXPECT_TRUE(GFX_CachedFont::RunningUnderWine());
  GFX_SysBitmap bitmap(100, 30);
  IBounds box{0, 0, 100, 30};
  native.RenderText(&bitmap, "Wine", -1, &box, kEditorFormat | DT_CENTER);
  long calls = QmcLayerDrawTextCalls();
  native.RenderText(&bitmap, "Wine", -1, &box, kEditorFormat | DT_CENTER);
  EXPECT_EQ(QmcLayerDrawTextCalls(), calls);
}

TEST_F(CachedFont, BothPathsPlaceTheSameInkWithinTheClip) {
  const uint32_t formats[] = {kEditorFormat, kEditorFormat | DT_CENTER, kEditorFormat | DT_RIGHT,
                              DT_SINGLELINE | DT_BOTTOM | DT_RIGHT};
  for (uint32_t format : formats) {
    GFX_SysBitmap viaGdi(160, 40), viaCache(160, 40);
    Clear(viaGdi, 0xFFFFFFFF);
    Clear(viaCache, 0xFFFFFFFF);
    native.SetInkColour(0xFF000000);
    cached.SetInkColour(0xFF000000);
    IBounds box{10, 4, 150, 36};
    native.RenderText(&viaGdi, "Delay Time", -1, &box, format);
    cached.RenderText(&viaCache, "Delay Time", -1, &box, format);
    IBounds gdiInk = InkBounds(viaGdi, 0xFFFFFFFF), cacheInk = InkBounds(viaCache, 0xFFFFFFFF);
    EXPECT_NEAR(gdiInk.left, cacheInk.left, 1) << format;
    EXPECT_NEAR(gdiInk.right, cacheInk.right, 1) << format;
    EXPECT_NEAR(gdiInk.top, cacheInk.top, 1) << format;
    EXPECT_NEAR(gdiInk.bottom, cacheInk.bottom, 1) << format;
  }
  // Clipping: a narrow rectangle keeps the glyph path's ink inside it.
  GFX_MemBitmap memory(100, 30);
  Clear(memory, 0xFF808080);
  IBounds narrow{20, 0, 35, 30};
  cached.RenderText(&memory, "Wide text", -1, &narrow, DT_SINGLELINE);
  IBounds ink = InkBounds(memory, 0xFF808080);
  EXPECT_GE(ink.left, 20);
  EXPECT_LE(ink.right, 35);
}

TEST_F(CachedFont, GdiPathDrawsIntoABitmapWithoutDeviceContext) {
  GFX_MemBitmap memory(100, 30);
  Clear(memory, 0xFFFFFFFF);
  native.SetInkColour(0xFF000000);
  IBounds box{0, 0, 100, 30};
  long calls = QmcLayerDrawTextCalls();
  EXPECT_EQ(native.RenderText(&memory, "Gain", -1, &box, kEditorFormat | DT_CENTER), 16);
  EXPECT_EQ(QmcLayerDrawTextCalls(), calls + 2);  // measure, then draw in the shared bitmap
  IBounds ink = InkBounds(memory, 0xFFFFFFFF);
  int32_t width = Width(native, "Gain");
  EXPECT_NEAR(ink.left, (100 - width) / 2, 2);
  EXPECT_NEAR(ink.right, (100 + width) / 2, 2);
  for (int k = 0; k < memory.RowStride() * memory.Height(); ++k)
    ASSERT_EQ(memory.PixelData()[k] >> 24, 0xFFu);  // alpha survives the round trip
}

TEST_F(CachedFont, LineFeedsSpacesAndSpecialCharacters) {
  int32_t line = cached.LineHeight();
  IBounds single;
  cached.RenderText(nullptr, "a\nb", -1, &single, DT_CALCRECT | DT_SINGLELINE);
  EXPECT_EQ(single.right, Width(cached, "a b"));
  IBounds twoLines;
  EXPECT_EQ(cached.RenderText(nullptr, "a\nb", -1, &twoLines, DT_CALCRECT), 2 * line);
  EXPECT_EQ(twoLines.right, std::max(Width(cached, "a"), Width(cached, "b")));
  EXPECT_EQ(Width(cached, "a\r\rb"), Width(cached, "ab"));  // CR is skipped

  int32_t space = Width(cached, "a b") - Width(cached, "ab");
  EXPECT_GT(space, 0);
  EXPECT_EQ(Width(cached, "a\xE2\x80\x8B" "b"), Width(cached, "ab"));      // zero width: empty glyph
  EXPECT_EQ(Width(cached, "a\xF0\x9F\x98\x80" "b"), Width(cached, "a b"));  // 4-byte: a space
  GFX_MemBitmap bitmap(40, 20);
  Clear(bitmap, 0xFF00FF00);
  IBounds box{0, 0, 40, 20};
  cached.SetInkColour(0xFF000000);
  cached.RenderText(&bitmap, "   ", -1, &box, DT_SINGLELINE);
  EXPECT_EQ(InkBounds(bitmap, 0xFF00FF00).right, -1);  // spaces draw nothing
  EXPECT_FALSE(cached.DrawGlyph(&bitmap, 'Q', 0, 0, box));  // never rendered yet
  EXPECT_FALSE(cached.DrawGlyph(&bitmap, 0x200B, 0, 0, box));  // empty
  EXPECT_TRUE(cached.DrawGlyph(&bitmap, 'a', 2, 2, box));
  EXPECT_FALSE(cached.DrawGlyph(&bitmap, 'a', 200, 2, box));  // outside the clip
}

TEST_F(CachedFont, LengthsAndLongOrInvalidTexts) {
  IBounds box;
  EXPECT_EQ(native.RenderText(nullptr, "abc", 0, &box, DT_CALCRECT | DT_SINGLELINE), 0);
  EXPECT_EQ(Width(native, "ab"), [&] {
    IBounds part;
    native.RenderText(nullptr, "abcdef", 2, &part, DT_CALCRECT | DT_SINGLELINE);
    return part.right;
  }());
  std::string accents;
  for (int k = 0; k < 1200; ++k) accents += "\xC3\xA9";  // 1200 UTF-16 units: the heap buffer
  EXPECT_EQ(Width(native, accents.c_str()), 1200 * Width(native, "\xC3\xA9"));
  EXPECT_EQ(Width(cached, accents.c_str()), 1200 * Width(native, "\xC3\xA9"));
  EXPECT_GT(Width(native, "\xE9\xC3\xA9\xFF"), 0);  // invalid UTF-8: drawn as plain bytes
  EXPECT_GT(Width(cached, "\xE9\xC3\xA9\xFF"), 0);
}

// The glyph blend of one pixel at coverage c and opacity a, in copy mode.
PackedColour BlendedByCoverage(PackedColour d, PackedColour ink, int c, int a) {
  if (c == 0) return d;
  int f = a >= 256 ? 255 - c : 256 - std::min(a * c / 256, 256);
  auto channel = [&](int shift) {
    int dc = int((d >> shift) & 0xFF), ic = int((ink >> shift) & 0xFF);
    return uint32_t((dc - ic) * f / 256 + ic) << shift;
  };
  uint32_t alpha = 255 - (255 - (d >> 24)) * f / 256;
  return (alpha << 24) | channel(16) | channel(8) | channel(0);
}

// Every pixel of the bitmap's storage (row padding included) against a blend computed from
// the cached coverage map: opacities, inks darker and lighter than the background, clipping
// by the rectangle and by every bitmap edge, rows that end right at the storage's end, and
// the opaque paper box, which is the whole clipped map and not just its ink.
TEST_F(CachedFont, GlyphBlendMatchesTheCoverageFormulaPixelForPixel) {
  IBounds measured;
  // Fills the cache; the codes above 127 arrive out of order, so records get inserted between.
  cached.RenderText(nullptr, "%Wgl\xE2\x82\xAC\xC3\xA9\xCE\xA9\xC3\xA0", -1, &measured,
                    DT_CALCRECT | DT_SINGLELINE);
  constexpr int kFlush = -1000;  // the map's bottom-right corner on the bitmap's
  struct Case {
    bool memory;
    int width, height;
    int32_t code;
    int x, y;  // where the map's top-left corner goes
    IBounds clip;
    float opacity;
    PackedColour ink;
    bool opaque;
  } cases[] = {
      {false, 40, 30, '%', 5, 3, {0, 0, 40, 30}, 1.0f, 0xFF000000, false},
      {true, 40, 30, 'W', 6, 4, {0, 0, 40, 30}, 1.0f, 0x40F0A010, false},
      {true, 40, 30, 'g', 7, 2, {0, 0, 40, 30}, 0.5f, 0xFF2080C0, false},
      {false, 40, 30, '%', 1, 1, {0, 0, 40, 30}, 0.3f, 0xFFFFFFFF, false},
      {true, 40, 30, 'W', 2, 9, {0, 0, 40, 30}, 1.0f / 256, 0xFF000000, false},
      {true, 13, 16, 'W', 0, 0, {0, 0, 13, 16}, 1.0f, 0xFF000000, false},  // cut by the width
      {true, 5, 9, '%', -3, -4, {0, 0, 5, 9}, 1.0f, 0xFF102030, false},    // every edge cuts
      {false, 40, 30, '%', 10, 5, {13, 8, 17, 13}, 1.0f, 0xFF000000, false},
      {true, 40, 30, 'l', 10, 5, {0, 0, 40, 30}, 0.75f, 0xFF000000, true},
      {true, 12, 14, 'g', 0, 0, {0, 0, 12, 14}, 0.5f, 0xFF303030, true},
      {false, 12, 20, 'g', kFlush, 0, {0, 0, 12, 20}, 1.0f, 0xFF000000, false},  // rows end with storage
      {true, 16, 20, '%', kFlush, 0, {0, 0, 16, 20}, 0.5f, 0xFFFFFFFF, false},
      {true, 20, 20, 'W', kFlush, 0, {0, 0, 20, 20}, 1.0f, 0xFF000000, false},
      {false, 24, 20, 0x20AC, 3, 2, {0, 0, 24, 20}, 1.0f, 0xFF000000, false},
      {false, 24, 20, 0xE9, 3, 2, {0, 0, 24, 20}, 1.0f, 0xFF000000, false},
      {true, 24, 20, 0x3A9, 3, 2, {0, 0, 24, 20}, 0.5f, 0xFF000000, false},
      {true, 24, 20, 0xE0, 3, 2, {0, 0, 24, 20}, 1.0f, 0xFFFFFFFF, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "code " << c.code << " at " << c.x << "," << c.y << " in "
                                    << c.width << " x " << c.height << ", opacity " << c.opacity);
    GFX_CachedFont::GlyphRecord glyph{};
    const uint8_t* map = cached.CachedCoverage(c.code, &glyph);
    ASSERT_NE(map, nullptr);
    int x = c.x, y = c.y;
    if (x == kFlush) x = c.width - glyph.width, y = c.height - glyph.height;
    auto make = [&]() -> std::unique_ptr<GFX_IBitmap> {
      if (c.memory) return std::make_unique<GFX_MemBitmap>(c.width, c.height);
      return std::make_unique<GFX_SysBitmap>(c.width, c.height);
    };
    std::unique_ptr<GFX_IBitmap> bitmap = make(), expected = make();
    int cells = bitmap->RowStride() * bitmap->Height();
    uint32_t noise = 12345;
    for (int k = 0; k < cells; ++k) {
      noise = noise * 1103515245u + 12345u;
      bitmap->PixelData()[k] = expected->PixelData()[k] = noise ^ (noise >> 13);
    }
    int a = c.opacity >= 1.0f ? 256 : int(c.opacity * 256);
    IBounds box{std::max({x, c.clip.left, 0}), std::max({y, c.clip.top, 0}),
                std::min({x + glyph.width, c.clip.right, c.width}),
                std::min({y + glyph.height, c.clip.bottom, c.height})};
    if (c.opaque)
      FillRectangle(expected.get(), box.left, box.top, box.Width(), box.Height(), 0xFF00FF00, c.opacity, BlendCopy);
    for (int row = box.top; row < box.bottom; ++row)
      for (int column = box.left; column < box.right; ++column) {
        PackedColour& pixel = expected->PixelData()[row * expected->RowStride() + column];
        pixel = BlendedByCoverage(pixel, c.ink, map[(row - y) * glyph.width + (column - x)], a);
      }

    cached.SetInkColour(c.ink);
    cached.SetCompositing(BlendCopy, c.opacity);
    cached.SetPaperMode(c.opaque ? OPAQUE : TRANSPARENT);
    cached.SetPaperColour(0xFF00FF00);
    EXPECT_TRUE(cached.DrawGlyph(bitmap.get(), c.code, x + glyph.leftOffset, y, c.clip));
    int wrong = 0;
    for (int k = 0; k < cells; ++k)
      if (bitmap->PixelData()[k] != expected->PixelData()[k] && ++wrong <= 3)
        ADD_FAILURE() << "pixel " << k % bitmap->RowStride() << "," << k / bitmap->RowStride()
                      << ": " << std::hex << bitmap->PixelData()[k] << " instead of "
                      << expected->PixelData()[k];
    EXPECT_EQ(wrong, 0);
  }
}

// Two editors on two threads: each has its own font (filling its glyph cache through the
// shared glyph bitmap, and drawing through the shared text bitmap), and both draw with one
// shared font in their own colours, holding the text lock as the editor does. Every picture
// equals the one drawn on a single thread (run under ThreadSanitizer with -DQMC_TSAN=ON).
TEST_F(CachedFont, TwoFontsMeasureAndDrawOnTwoThreadsAsOnOne) {
  const char* text = "Delay Feedback 1234";
  const uint32_t formats[] = {kEditorFormat | DT_CENTER, kEditorFormat | TextUseInkAlpha};
  const int heights[] = {15, 19};
  const PackedColour inks[] = {0xFF102030, 0xFF302010};
  auto draw = [&](GFX_CachedFont& own, int thread, int pass) {
    auto bitmap = std::make_unique<GFX_MemBitmap>(180, 60);
    Clear(*bitmap, 0xFFFFFFFF);
    own.SetInkColour(inks[thread]);
    IBounds box{0, 0, 180, 30};
    own.RenderText(bitmap.get(), text, -1, &box, formats[pass % 2]);
    IBounds measured{0, 0, 0, 0};
    own.RenderText(nullptr, text, -1, &measured, DT_SINGLELINE | DT_CALCRECT);
    std::lock_guard<std::recursive_mutex> hold(FontStateLock());
    cached.SetInkColour(inks[thread]);
    IBounds lower{0, 30, measured.right, 60};
    cached.RenderText(bitmap.get(), text, -1, &lower, kEditorFormat);
    return bitmap;
  };
  std::unique_ptr<GFX_MemBitmap> expected[2][2];
  for (int thread = 0; thread < 2; ++thread) {
    GFX_CachedFont font;
    font.AdoptGdiFont(MakeFont(heights[thread]), FontOwnsHandle | FontPreferNative);
    for (int pass = 0; pass < 2; ++pass) expected[thread][pass] = draw(font, thread, pass);
  }
  cached.AdoptGdiFont(MakeFont(16), FontOwnsHandle);  // an empty glyph cache again

  std::atomic<int> wrong{0};
  auto run = [&](int thread) {
    GFX_CachedFont font;
    font.AdoptGdiFont(MakeFont(heights[thread]), FontOwnsHandle | FontPreferNative);
    for (int pass = 0; pass < 40; ++pass) {
      auto bitmap = draw(font, thread, pass);
      GFX_MemBitmap& want = *expected[thread][pass % 2];
      const size_t bytes = size_t(want.RowStride()) * size_t(want.Height()) * sizeof(PackedColour);
      if (std::memcmp(bitmap->PixelData(), want.PixelData(), bytes) != 0) ++wrong;
    }
  };
  std::thread first(run, 0), second(run, 1);
  first.join();
  second.join();
  EXPECT_EQ(wrong, 0);
}

TEST(GlyphUnits, DecodesTheGlyphCacheWalk) {
  struct Case {
    std::string bytes;
    std::u16string units;
  } cases[] = {
      {"A\xC3\xA9", u"A\u00E9"},
      {"\xE2\x82\xAC", u"\u20AC"},
      {"\xF0\x9F\x98\x80!", u" !"},
      {"\xC3\xC0", u"\u00C3\u00C0"},  // lead byte followed by 0xC0: two characters
      {"\xC1\x81", u"\u00C1\u0081"},  // 0xC1 never leads
      {"\xE2\x82", u"\u00E2\u0082"},  // cut short
  };
  for (const Case& c : cases) {
    std::u16string units;
    const auto* bytes = reinterpret_cast<const unsigned char*>(c.bytes.data());
    for (int64_t position = 0; position < int64_t(c.bytes.size());)
      units.push_back(NextGlyphUnit(bytes, int64_t(c.bytes.size()), position));
    EXPECT_EQ(units, c.units) << c.bytes;
  }
}
