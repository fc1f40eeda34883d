// A GDI font that draws text through GDI where it can and otherwise from its own glyph cache:
// each character is rendered once into an 8-bit coverage map and then blended by us.
// Fonts and their shared scratch bitmaps are used from every editor's thread and from the
// host's thread: each public member holds FontStateLock() while it runs.
#pragma once

#include <vector>

#include "raster/GFX_IFont.h"

class GFX_SysBitmap;

class GFX_CachedFont : public GFX_IFont {
 public:
  GFX_CachedFont();
  ~GFX_CachedFont() override;
  GFX_CachedFont(const GFX_CachedFont&) = delete;
  GFX_CachedFont& operator=(const GFX_CachedFont&) = delete;

  void AdoptGdiFont(HFONT font, int32_t flags) override;
  PackedColour SetInkColour(PackedColour colour) override;
  PackedColour SetPaperColour(PackedColour colour) override;
  PackedColour SetOutlineColour(PackedColour colour) override;
  int32_t SetPaperMode(int32_t mode) override;
  void SetCompositing(int32_t mode, float opacity) override;
  int32_t RenderText(GFX_IBitmap* bitmap, const char* text, int32_t length, IBounds* rect,
                     uint32_t format) override;
  PackedColour InkColour() override;
  HFONT GdiFontHandle() override { return fontHandle_; }
  int32_t LineHeight() override { return lineHeight_; }
  // Blends one cached glyph with its pen position at (x, y); false when the glyph is not
  // cached, is empty, or lies outside the clip rectangle.
  virtual bool DrawGlyph(GFX_IBitmap* bitmap, int32_t code, int32_t x, int32_t y,
                         const IBounds& clip);

  // One cached character.
  struct GlyphRecord {
    int32_t pixelOffset;  // 1 + offset of the coverage map; 0 not rendered; -1 empty
    int32_t width;
    int32_t height;
    int32_t advance;
    int32_t code;        // the UTF-16 unit
    int32_t leftOffset;  // how far the map starts left of the pen
  };

  // The coverage map of a cached glyph (width x height bytes, row after row) with its record
  // copied to `record`; null when the code is not rendered yet or its glyph is empty.
  const uint8_t* CachedCoverage(int32_t code, GlyphRecord* record);

  // Line heights above this cannot use the glyph cache; from kNativeOnlyHeight on, text
  // always goes through GDI.
  static constexpr int32_t kMaxCachedLineHeight = 1023;
  static constexpr int32_t kNativeOnlyHeight = 256;
  static constexpr int32_t kStackTextUnits = 999;

  // Whether the process runs under the Windows compatibility layer on another system; asked
  // of the registry once and kept. Tests that fake the registry forget the answer first.
  static bool RunningUnderWine();
  static void ForgetWineAnswer();
  static GFX_SysBitmap* SharedGlyphBitmap();
  static GFX_SysBitmap* SharedTextBitmap();
  static int LiveFontCount();

 private:
  bool UsesGdiOutput(uint32_t format) const;
  int32_t RenderWithGdi(GFX_IBitmap* bitmap, const char* text, int32_t length, IBounds* rect,
                        uint32_t format);
  int32_t DrawGdiText(HDC dc, const char* text, int32_t length, RECT* rect, uint32_t format);
  void ApplyTextColours(HDC dc);
  int32_t MeasureFromCache(const char* text, int32_t length, IBounds* rect, uint32_t format);
  int32_t DrawFromCache(GFX_IBitmap* bitmap, const char* text, int32_t length, IBounds* rect,
                        uint32_t format);
  GlyphRecord* FindGlyph(uint16_t code);  // renders on first use; null when impossible
  GlyphRecord* FindCachedGlyph(uint16_t code);
  bool RenderGlyph(uint16_t code);

  // The box of a coverage map's non-zero bytes, in map columns and rows (empty when the map
  // holds no ink). A map keeps the whole cell height and some blank columns, so blending
  // only this box skips most of the zero bytes without reading them.
  struct InkBox {
    int16_t left, top, right, bottom;
  };
  InkBox& InkOf(const GlyphRecord* glyph);

  PackedColour inkColour_ = 0;
  PackedColour paperColour_ = 0xFFFFFFFF;
  PackedColour outlineColour_ = 0xFFFFFFFF;
  int32_t paperMode_ = TRANSPARENT;
  int32_t compositingMode_ = 0;
  float compositingOpacity_ = 1.0f;
  int32_t fontFlags_ = 0;
  int32_t lineHeight_ = 0;
  int32_t lineSpacing_ = 0;
  GlyphRecord glyphTable_[128] = {};
  std::vector<GlyphRecord> extraGlyphs_;  // codes of 128 and above, sorted by code
  InkBox tableInk_[128] = {};             // the ink of glyphTable_[k]
  std::vector<InkBox> extraInk_;          // the ink of extraGlyphs_[k], in the same order
  std::vector<uint8_t> glyphPixels_;      // every coverage map, one after another
  HFONT fontHandle_ = nullptr;
};
