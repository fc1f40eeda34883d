/*
 * Measures and draws text for a GDI font, either through GDI itself or by blending 8-bit coverage
 * maps kept per character. RenderText takes the lock, settles the length and lets UsesGdiOutput
 * pick the route. On the cache route WalkLines moves the pen, FindGlyph renders a missing
 * character into the glyph bitmap, and DrawGlyph blends its map through CoverageBlend.
 * AdoptGdiFont must supply a handle before the cache can fill, and it empties the cache when
 * called again. The two scratch bitmaps are shared between fonts, made on demand and deleted with
 * the last font.
 */
#include "raster/GFX_CachedFont.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <utility>

// Glyphs are blended four pixels at a time wherever SSE2 is there (every x86-64 build).
#if defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
#define QMC_GLYPH_BLEND_SSE2 1
#include <emmintrin.h>
#endif

#include "raster/FontStateLock.h"
#include "raster/GFX_SysBitmap.h"
#include "raster/PixelBlend.h"
#include "raster/RasterOps.h"
#include "raster/Utf8Units.h"

namespace {
// The GDI route strips these bits once it has worked out the position itself; the cache route
// tests them to see whether it must measure before drawing.
constexpr uint32_t kAlignmentBits = DT_CENTER | DT_RIGHT | DT_VCENTER | DT_BOTTOM;
// Map storage grows to whole multiples of this, so a need of 70000 bytes reserves 131072.
constexpr size_t kGlyphPixelStep = 65536;
// A record is six 32-bit fields, 24 bytes, so this comes to 170 records per growth step.
constexpr size_t kExtraGlyphStep = 4096 / sizeof(GFX_CachedFont::GlyphRecord);
constexpr int kGlyphBitmapMinimum = 256;
constexpr int kTextBitmapMinimum = 4;
constexpr size_t kMapSlack = 8;  // zero bytes after each coverage map, for word reads

// Counts constructed fonts under the lock; reaching zero is the signal to delete both scratch
// bitmaps.
int liveFonts = 0;
int wineAnswer = -1;  // -1 not asked yet
GFX_SysBitmap* glyphBitmap = nullptr;
GFX_SysBitmap* textBitmap = nullptr;

// Glyphs are rendered white on black, so the red byte is the ink coverage.
void PrepareGlyphBitmap(int minimumSide) {
  if (!glyphBitmap) glyphBitmap = new GFX_SysBitmap(0, 0);
  int side = std::max(minimumSide, kGlyphBitmapMinimum);
  // The text colours are set below only when the bitmap grows, so this early return relies on the
  // context still having them.
  if (glyphBitmap->Width() >= side && glyphBitmap->Height() >= side) return;
  // Neither side ever shrinks here: a request that is larger in one direction keeps the other.
  glyphBitmap->SetSize(std::max(side, glyphBitmap->Width()), std::max(side, glyphBitmap->Height()));
  HDC dc = glyphBitmap->DeviceContext();
  SetTextColor(dc, RGB(255, 255, 255));
  SetBkMode(dc, OPAQUE);
  SetBkColor(dc, RGB(0, 0, 0));
}

// A COLORREF has red in its lowest byte and a PackedColour has blue there, so 0x00FF8040 becomes
// 0x004080FF. The alpha byte is dropped.
COLORREF ToColorRef(PackedColour colour) {
  return RGB((colour >> 16) & 0xFF, (colour >> 8) & 0xFF, colour & 0xFF);
}

// Length of the text as the callers mean it: up to `length` bytes, never past a zero.
int32_t EffectiveLength(const char* text, int32_t length) {
  // A null text counts as empty, and so does a negative length other than -1, which means "up to
  // the zero".
  if (!text || length < -1) return 0;
  size_t limit = length == -1 ? SIZE_MAX : static_cast<size_t>(length);
  return static_cast<int32_t>(strnlen(text, limit));
}

// A cheap filter that decides whether a UTF-8 conversion is worth trying. C3 A9 passes, while a
// lone E9 before a plain letter does not. It doesn't check the fourth byte of a long sequence,
// because the strict conversion in DrawGdiText has the last word.
bool HasMultiByteSequence(const unsigned char* text, int32_t length) {
  auto continuation = [&](int32_t k) { return k < length && (text[k] & 0xC0) == 0x80; };
  for (int32_t k = 0; k < length; ++k) {
    if (text[k] >= 0xC2 && text[k] <= 0xDF && continuation(k + 1)) return true;
    if (text[k] >= 0xC2 && text[k] <= 0xF4 && continuation(k + 1) && continuation(k + 2)) return true;
  }
  return false;
}

// Copy-mode glyph blending. Each byte of the pixel moves from the ink toward its old value:
// d <- ink + (d - ink) * f / 256, the quotient truncated toward zero, where the alpha byte
// takes 255 as its ink (which is A <- 255 - (255 - A) * f / 256). The factor f comes from the
// coverage c: 255 - c at full opacity a = 256, 256 - a * c / 256 below it. Zero coverage
// gives f = 256, which leaves the pixel exactly as it was.
class CoverageBlend {
 public:
  CoverageBlend(int a, PackedColour ink)
      : a_(a), inkWord_(ink | 0xFF000000u)
#if defined(QMC_GLYPH_BLEND_SSE2)
        , inkBytes_(_mm_set1_epi32(int(inkWord_))),
        weight_(_mm_set1_epi16(short(a))),
        fullOpacity_(_mm_set1_epi16(a >= 256 ? 1 : 0))
#endif
  {
  }

  // Blends columns [from, to) of a bitmap row through the map row whose first byte lies at
  // column `mapLeft`, four pixels per step. The map may be read up to three bytes past `to`
  // (the glyph store keeps zero slack after every map). A step of four blank pixels is
  // skipped. A last, partial step gives the columns past `to` zero coverage, which rewrites
  // them unchanged, as long as they lie within the row's storage (`rowEnd` pixels).
  void Row(PackedColour* row, const uint8_t* mapRow, int64_t mapLeft, int64_t from, int64_t to,
           int64_t rowEnd) const {
    for (int64_t x = from; x < to; x += 4) {
      int64_t count = std::min<int64_t>(4, to - x);
      uint32_t four;
      // The copy allows a read at any alignment; the first column's coverage ends up in the lowest
      // byte.
      std::memcpy(&four, mapRow + (x - mapLeft), sizeof four);
      // Bytes past `to` may be the next map row's ink, so they are cleared: with two columns left
      // the mask is 0xFFFF.
      if (count < 4) four &= (uint32_t(1) << (8 * count)) - 1;
      if (four == 0) continue;
#if defined(QMC_GLYPH_BLEND_SSE2)
      // Four() loads and stores four whole pixels, so a step that would cross the end of the row's
      // storage takes the scalar loop instead.
      if (x + 4 <= rowEnd) {
        Four(row + x, four);
        continue;
      }
#else
      (void)rowEnd;
#endif
      for (int64_t k = 0; k < count; ++k, four >>= 8)
        if (four & 0xFF) row[x + k] = Pixel(row[x + k], int(four & 0xFF));
    }
  }

 private:
  // At full opacity c = 255 gives f = 0, which is pure ink. At a = 128 the same coverage gives 256
  // - 127 = 129, about half the old pixel. Zero must be handled first, since 255 - 0 would darken
  // or lighten untouched pixels slightly.
  int Factor(int c) const {
    if (c == 0) return 256;
    return a_ >= 256 ? 255 - c : 256 - a_ * c / 256;
  }
  uint32_t Pixel(uint32_t d, int c) const {
    int f = Factor(c);
    auto channel = [&](int shift) {
      int dc = int((d >> shift) & 0xFF), ic = int((inkWord_ >> shift) & 0xFF);
      // The multiplication comes before the division to keep precision, and the signed division
      // truncates toward zero. With d = 50, ink = 100 and f = 129, -6450 / 256 is -25, so the byte
      // becomes 75. The result lies between d and the ink and so fits its byte.
      return uint32_t((dc - ic) * f / 256 + ic) << shift;
    };
    return channel(24) | channel(16) | channel(8) | channel(0);
  }

#if defined(QMC_GLYPH_BLEND_SSE2)
  // Four pixels at once; `coverage` holds their four coverage bytes, the first one lowest.
  // The difference d - ink is split into its positive and negative byte parts (one of them
  // is zero), and each is scaled as |d - ink| * f / 256 in 16-bit lanes (at most 255 x 256,
  // so nothing overflows): that truncates toward zero exactly as the scalar form does.
  void Four(PackedColour* target, uint32_t coverage) const {
    const __m128i zero = _mm_setzero_si128();
    __m128i c = _mm_unpacklo_epi8(_mm_cvtsi32_si128(int(coverage)), zero);
    // a * c / 256 is c itself at a = 256, where f is one less for inked pixels: 255 - c.
    __m128i lift = _mm_srli_epi16(_mm_mullo_epi16(c, weight_), 8);
    // This is 1 only for lanes with coverage at full opacity. It turns 256 - c into 255 - c there
    // and leaves blank lanes at 256, matching Factor().
    __m128i inked = _mm_andnot_si128(_mm_cmpeq_epi16(c, zero), fullOpacity_);
    __m128i f = _mm_sub_epi16(_mm_sub_epi16(_mm_set1_epi16(256), lift), inked);
    // Each pixel has four channels, so its factor has to be repeated four times; this makes f0 f0
    // f1 f1 f2 f2 f3 f3 and the next two lines double the pairs.
    __m128i pairs = _mm_unpacklo_epi16(f, f);
    __m128i firstTwo = _mm_unpacklo_epi32(pairs, pairs);   // f of pixel 0 four times, then 1
    __m128i secondTwo = _mm_unpackhi_epi32(pairs, pairs);  // pixels 2 and 3
    __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(target));
    // Saturating subtraction stops at zero, so for each byte the side with the wrong sign vanishes
    // and the other holds |d - ink|.
    __m128i above = _mm_subs_epu8(d, inkBytes_), below = _mm_subs_epu8(inkBytes_, d);
    auto scale = [&](__m128i bytes) {
      // The largest product, 65280, fits 16 bits only as an unsigned value, so the shift must be
      // the logical one; an arithmetic shift would treat it as negative.
      __m128i low = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(bytes, zero), firstTwo), 8);
      __m128i high = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(bytes, zero), secondTwo), 8);
      return _mm_packus_epi16(low, high);
    };
    // At most one of the two parts is non-zero per byte, and neither carries the ink beyond d, so
    // the byte arithmetic cannot wrap.
    __m128i result = _mm_sub_epi8(_mm_add_epi8(inkBytes_, scale(above)), scale(below));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(target), result);
  }
#endif

  int a_;  // opacity, 1..256
  uint32_t inkWord_;
#if defined(QMC_GLYPH_BLEND_SSE2)
  __m128i inkBytes_, weight_, fullOpacity_;
#endif
};

// Walks the text as the glyph cache lays it out; `visit` sees each character with its pen.
template <typename Visit>
void WalkLines(const char* text, int32_t length, uint32_t format, int32_t lineAdvance, Visit visit) {
  // The pen's x is handed to `visit` by reference and the visitor adds the advance, so a character
  // it rejects takes no room. With a length of zero the text pointer is not read, which lets the
  // cache route accept a null text.
  const auto* bytes = reinterpret_cast<const unsigned char*>(text);
  int64_t position = 0;
  int32_t penX = 0, penY = 0;
  while (position < length) {
    uint16_t code = NextGlyphUnit(bytes, length, position);
    // Carriage returns are dropped, so "\r\n" makes one line break and a lone '\r' makes none.
    if (code == '\r') continue;
    if (code == '\n') {
      if (!(format & DT_SINGLELINE)) {
        penX = 0;
        penY += lineAdvance;
        continue;
      }
      // In single-line text a line feed is laid out as a space.
      code = ' ';
    }
    visit(code, penX, penY);
  }
}
}  // namespace

using TextHold = std::lock_guard<std::recursive_mutex>;

// Made when the module loads, before any font exists, so it is destroyed after every font
// that process-wide caches delete at exit or unload.
namespace {
std::recursive_mutex fontStateLock;
}  // namespace

std::recursive_mutex& FontStateLock() { return fontStateLock; }

GFX_CachedFont::GFX_CachedFont() {
  TextHold hold(FontStateLock());
  ++liveFonts;
}

GFX_CachedFont::~GFX_CachedFont() {
  TextHold hold(FontStateLock());
  // GDI will not delete a font that is still selected into a device context, which is one reason
  // the methods here select the previous object back.
  if ((fontFlags_ & FontOwnsHandle) && fontHandle_) DeleteObject(fontHandle_);
  if (--liveFonts == 0) {
    delete glyphBitmap;
    delete textBitmap;
    // The pointers must go back to null because a font made later tests them to decide whether to
    // create the bitmaps again.
    glyphBitmap = textBitmap = nullptr;
  }
}

// Null until some font has needed the bitmap. The lock is released on return, so a caller must
// hold it itself while using the pointer, and the destructor of the last font ends the bitmap's
// life.
GFX_SysBitmap* GFX_CachedFont::SharedGlyphBitmap() {
  TextHold hold(FontStateLock());
  return glyphBitmap;
}
GFX_SysBitmap* GFX_CachedFont::SharedTextBitmap() {
  TextHold hold(FontStateLock());
  return textBitmap;
}
int GFX_CachedFont::LiveFontCount() {
  TextHold hold(FontStateLock());
  return liveFonts;
}

bool GFX_CachedFont::RunningUnderWine() {
  TextHold hold(FontStateLock());
  if (wineAnswer < 0) {
    HKEY key = nullptr;
    // The comparison stores 1 or 0, both of which stop further registry queries; the key is open,
    // and needs closing, only after success.
    wineAnswer = RegOpenKeyA(HKEY_LOCAL_MACHINE, "Software\\Wine", &key) == ERROR_SUCCESS;
    if (wineAnswer) RegCloseKey(key);
  }
  return wineAnswer == 1;
}

void GFX_CachedFont::ForgetWineAnswer() {
  TextHold hold(FontStateLock());
  wineAnswer = -1;
}

void GFX_CachedFont::AdoptGdiFont(HFONT font, int32_t flags) {
  TextHold hold(FontStateLock());
  // The old flags decide ownership here, so this must run before they are replaced. Adopting the
  // same handle again must not delete it.
  if ((fontFlags_ & FontOwnsHandle) && fontHandle_ && fontHandle_ != font) DeleteObject(fontHandle_);
  fontFlags_ = flags;
  fontHandle_ = font;
  if (font) {
    PrepareGlyphBitmap(kGlyphBitmapMinimum);
    HDC dc = glyphBitmap->DeviceContext();
    HGDIOBJ previous = SelectObject(dc, font);
    TEXTMETRICA metrics = {};
    // If the metrics cannot be read, or the new handle is null, the earlier line height stays.
    if (GetTextMetricsA(dc, &metrics)) lineHeight_ = metrics.tmHeight;
    SelectObject(dc, previous);
  }
  // The old font's maps are useless now. Records, ink boxes and pixels have to be emptied
  // together, because the records hold offsets into the pixels and the boxes match the records by
  // index; a zeroed record reads as not rendered.
  std::memset(glyphTable_, 0, sizeof glyphTable_);
  std::memset(tableInk_, 0, sizeof tableInk_);
  extraGlyphs_.clear();
  extraInk_.clear();
  glyphPixels_.clear();
}

// Returns the former colour so that a caller can put it back. The cache holds coverage and no
// colour, so changing the ink needs no new rendering.
PackedColour GFX_CachedFont::SetInkColour(PackedColour colour) {
  TextHold hold(FontStateLock());
  return std::exchange(inkColour_, colour);
}
PackedColour GFX_CachedFont::SetPaperColour(PackedColour colour) {
  TextHold hold(FontStateLock());
  return std::exchange(paperColour_, colour);
}
PackedColour GFX_CachedFont::SetOutlineColour(PackedColour colour) {
  TextHold hold(FontStateLock());
  return std::exchange(outlineColour_, colour);
}
int32_t GFX_CachedFont::SetPaperMode(int32_t mode) {
  TextHold hold(FontStateLock());
  return std::exchange(paperMode_, mode);
}
PackedColour GFX_CachedFont::InkColour() {
  TextHold hold(FontStateLock());
  return inkColour_;
}
void GFX_CachedFont::SetCompositing(int32_t mode, float opacity) {
  TextHold hold(FontStateLock());
  compositingMode_ = mode;
  compositingOpacity_ = opacity;
}

// Tall lines go to GDI whatever the flags say. Below that height GDI is used only when it is
// preferred, a handle exists and the text asks for nothing the GDI route leaves out: ink alpha,
// glyph styles or extra spacing between several lines.
bool GFX_CachedFont::UsesGdiOutput(uint32_t format) const {
  if (lineHeight_ >= kNativeOnlyHeight) return true;
  return (fontFlags_ & FontPreferNative) && fontHandle_ && !RunningUnderWine() &&
         !(format & TextUseInkAlpha) && !(fontFlags_ & FontGlyphStyleMask) &&
         (lineSpacing_ == 0 || (format & DT_SINGLELINE));
}

int32_t GFX_CachedFont::RenderText(GFX_IBitmap* bitmap, const char* text, int32_t length,
                                   IBounds* rect, uint32_t format) {
  // A bitmap is optional for measuring alone.
  if (!rect || (!bitmap && !(format & DT_CALCRECT))) return 0;
  TextHold hold(FontStateLock());
  length = EffectiveLength(text, length);
  // GDI receives the pointer itself, so a null text is replaced by an empty string here.
  if (UsesGdiOutput(format)) return RenderWithGdi(bitmap, text ? text : "", length, rect, format);
  if (format & DT_CALCRECT) return MeasureFromCache(text, length, rect, format);
  return DrawFromCache(bitmap, text, length, rect, format);
}

// ---- GDI text output -----------------------------------------------------------------------

int32_t GFX_CachedFont::DrawGdiText(HDC dc, const char* text, int32_t length, RECT* rect,
                                    uint32_t format) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(text);
  // TextUseInkAlpha is not a GDI flag and must not reach DrawText. DT_NOPREFIX makes '&' print as
  // itself instead of underlining the next letter.
  UINT flags = (format & ~TextUseInkAlpha) | DT_NOPREFIX;
  if (length > 0 && HasMultiByteSequence(bytes, length)) {
    // This first call only counts the units. It returns 0 for malformed UTF-8, which then falls
    // through to the byte version at the end.
    int units = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text, length, nullptr, 0);
    if (units > 0 && units <= kStackTextUnits) {
      WCHAR buffer[1024];
      MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text, length, buffer, 1024);
      // The buffer has no terminating zero, so the unit count must be passed along.
      return DrawTextW(dc, buffer, units, rect, flags);
    }
    if (units > 0) {
      // Never more UTF-16 units than bytes, so 2 x length + 64 bytes always suffices.
      std::unique_ptr<WCHAR[]> buffer(new WCHAR[static_cast<size_t>(length) + 32]);
      MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text, length, buffer.get(), length + 32);
      return DrawTextW(dc, buffer.get(), units, rect, flags);
    }
  }
  return DrawTextA(dc, text, length, rect, flags);  // plain bytes, or not valid UTF-8
}

void GFX_CachedFont::ApplyTextColours(HDC dc) {
  SetTextColor(dc, ToColorRef(inkColour_));
  SetBkMode(dc, paperMode_);
  // GDI uses the background colour for text only in opaque mode.
  if (paperMode_ == OPAQUE) SetBkColor(dc, ToColorRef(paperColour_));
}

int32_t GFX_CachedFont::RenderWithGdi(GFX_IBitmap* bitmap, const char* text, int32_t length,
                                      IBounds* rect, uint32_t format) {
  HDC dc = bitmap ? bitmap->DeviceContext() : nullptr;
  // With a device context GDI draws straight into the bitmap, and the compositing mode and opacity
  // play no part. The caller's rectangle is changed only by a measuring call.
  if (dc) {
    HGDIOBJ previous = SelectObject(dc, fontHandle_);
    ApplyTextColours(dc);
    RECT area{rect->left, rect->top, rect->right, rect->bottom};
    int32_t result = DrawGdiText(dc, text, length, &area, format);
    if (format & DT_CALCRECT) *rect = IBounds{area.left, area.top, area.right, area.bottom};
    SelectObject(dc, previous);
    return result;
  }

  // No device context: measure with the shared text bitmap and, to draw, run GDI in it over
  // a copy of the destination's pixels, then copy the result back.
  if (!textBitmap) textBitmap = new GFX_SysBitmap(kTextBitmapMinimum, kTextBitmapMinimum);
  HDC textDc = textBitmap->DeviceContext();
  HGDIOBJ previous = SelectObject(textDc, fontHandle_);
  RECT measured{0, 0, 0, 0};
  // The size is needed for drawing too. The alignment bits are removed so that the measured box
  // starts at zero and its right and bottom edges give the text size.
  int32_t result =
      DrawGdiText(textDc, text, length, &measured, (format & ~kAlignmentBits) | DT_CALCRECT);
  int32_t w = measured.right - measured.left, h = measured.bottom - measured.top;
  if (format & DT_CALCRECT) {
    rect->right = rect->left + w;
    rect->bottom = rect->top + h;
    SelectObject(textDc, previous);
    return result;
  }
  // Alignment is worked out here from the measured size: in a rectangle from 10 to 110, text 40
  // wide is centred at x = (120 - 40) / 2 = 40.
  int32_t x = (format & DT_RIGHT) ? rect->right - w
              : (format & DT_CENTER) ? (rect->left + rect->right - w) / 2
                                     : rect->left;
  int32_t y = (format & DT_BOTTOM) ? rect->bottom - h
              : (format & DT_VCENTER) ? (rect->top + rect->bottom - h) / 2
                                      : rect->top;
  IBounds visible{std::max(x, 0), std::max(y, 0), std::min(x + w, bitmap->Width()),
                  std::min(y + h, bitmap->Height())};
  if (!(format & DT_NOCLIP)) {
    visible.left = std::max(visible.left, rect->left), visible.top = std::max(visible.top, rect->top);
    visible.right = std::min(visible.right, rect->right);
    visible.bottom = std::min(visible.bottom, rect->bottom);
  }
  if (visible.right <= visible.left || visible.bottom <= visible.top) {
    SelectObject(textDc, previous);
    return result;
  }
  // A small margin of background to the left keeps overhanging strokes blended correctly.
  int32_t margin = std::min(visible.left, 2 + (lineHeight_ >= 16 ? lineHeight_ / 16 : 0));
  int32_t areaWidth = visible.Width() + margin, areaHeight = visible.Height();
  if (textBitmap->Width() < areaWidth || textBitmap->Height() < areaHeight)
    textBitmap->SetSize(std::max(areaWidth, textBitmap->Width()), std::max(areaHeight, textBitmap->Height()));
  GFX_SourceRect fromDestination{visible.left - margin, visible.top, visible.right, visible.bottom};
  // GDI mixes smoothed edges with whatever lies beneath, so the real background has to be in place
  // before the text is drawn.
  CopyBitmap(textBitmap, bitmap, 0, 0, &fromDestination, 1.0f, BlendCopy);
  ApplyTextColours(textDc);
  // Moves the text into the scratch bitmap's coordinates. With x = 40, visible.left = 40 and a
  // margin of 2, the copy starts at 38 and the text at 2. Text cut on the left gets a negative
  // start, so its hidden part falls outside the bitmap.
  RECT at{x - fromDestination.left, y - visible.top, x - fromDestination.left + w, y - visible.top + h};
  // Clipping is already settled by the area copied back, and the position is final, so the
  // alignment bits are dropped and GDI is told not to clip.
  DrawGdiText(textDc, text, length, &at, (format & ~kAlignmentBits & ~DT_CALCRECT) | DT_NOCLIP);
  GFX_SourceRect back{0, 0, areaWidth, areaHeight};
  // The opacity is applied in this copy, since GDI itself drew the text at full strength.
  CopyBitmap(bitmap, textBitmap, fromDestination.left, visible.top, &back, compositingOpacity_, BlendCopy);
  SelectObject(textDc, previous);
  return result;
}

// ---- glyph cache ---------------------------------------------------------------------------

GFX_CachedFont::GlyphRecord* GFX_CachedFont::FindCachedGlyph(uint16_t code) {
  // Codes below 128 get their table slot even when nothing is rendered there yet, so callers must
  // check pixelOffset. Higher codes return null when absent. A pointer into extraGlyphs_ holds
  // only until the next new glyph is inserted.
  if (code < 128) return &glyphTable_[code];
  auto found = std::lower_bound(extraGlyphs_.begin(), extraGlyphs_.end(), code,
                                [](const GlyphRecord& record, uint16_t c) { return record.code < c; });
  return found != extraGlyphs_.end() && found->code == code ? &*found : nullptr;
}

// Finds the box by the record's position, so it needs a pointer into one of the two arrays, not a
// copy of a record.
GFX_CachedFont::InkBox& GFX_CachedFont::InkOf(const GlyphRecord* glyph) {
  std::less<const GlyphRecord*> before;  // a total order, also across the two arrays
  if (!before(glyph, glyphTable_) && before(glyph, glyphTable_ + 128)) return tableInk_[glyph - glyphTable_];
  return extraInk_[size_t(glyph - extraGlyphs_.data())];
}

// Looks up without rendering. The returned pointer leads into glyphPixels_, so rendering another
// glyph may move the data and AdoptGdiFont discards it; hold the lock for as long as the map is
// read.
const uint8_t* GFX_CachedFont::CachedCoverage(int32_t code, GlyphRecord* record) {
  if (code < 0 || code > 0xFFFF) return nullptr;
  TextHold hold(FontStateLock());
  GlyphRecord* glyph = FindCachedGlyph(static_cast<uint16_t>(code));
  if (!glyph || glyph->pixelOffset <= 0) return nullptr;
  if (record) *record = *glyph;
  return &glyphPixels_[size_t(glyph->pixelOffset) - 1];
}

GFX_CachedFont::GlyphRecord* GFX_CachedFont::FindGlyph(uint16_t code) {
  GlyphRecord* record = FindCachedGlyph(code);
  // An offset of -1 also counts as done, so a character known to be empty is not rendered again at
  // each use.
  if (record && record->pixelOffset != 0) return record;
  if (!RenderGlyph(code)) return nullptr;
  // The search is repeated because RenderGlyph may have moved the new record into its sorted
  // place.
  return FindCachedGlyph(code);
}

bool GFX_CachedFont::RenderGlyph(uint16_t code) {
  if (lineHeight_ > kMaxCachedLineHeight || !fontHandle_) return false;
  GlyphRecord* record = FindCachedGlyph(code);
  bool appended = false;
  if (!record) {
    if (extraGlyphs_.size() == extraGlyphs_.capacity()) {
      // Both arrays grow in step, as they share one index.
      extraGlyphs_.reserve(extraGlyphs_.size() + kExtraGlyphStep);
      extraInk_.reserve(extraGlyphs_.capacity());
    }
    // The record sits at the end, out of order, until the rotation below; no lookup by code may
    // happen in between.
    extraGlyphs_.push_back(GlyphRecord{0, 0, 0, 0, code, 0});
    extraInk_.push_back(InkBox{0, 0, 0, 0});
    record = &extraGlyphs_.back();
    appended = true;
  }
  InkBox& ink = InkOf(record);
  ink = InkBox{0, 0, 0, 0};
  // Leaves room for a cell about twice the line height: a height of 200 asks for 408, while small
  // fonts stay at the minimum of 256.
  PrepareGlyphBitmap(2 * std::max(lineHeight_, 1) + 8);
  HDC dc = glyphBitmap->DeviceContext();
  HGDIOBJ previous = SelectObject(dc, fontHandle_);
  // Room on both sides for strokes that lean out of the measured cell.
  int32_t padding = lineHeight_ < 16 ? 2 : lineHeight_ / 16 + 2;
  WCHAR unit = static_cast<WCHAR>(code);
  RECT measured{0, 0, 0, 0};
  DrawTextW(dc, &unit, 1, &measured, DT_NOPREFIX | DT_CALCRECT | DT_SINGLELINE);
  int32_t w = measured.right - measured.left, h = measured.bottom - measured.top;
  // The bitmap still holds the previous character, so the whole cell, padding included, is cleared
  // to black first.
  FillRectangle(glyphBitmap, 0, 0, w + 2 * padding, h, 0, 1.0f, BlendCopy);
  RECT at{padding, 0, padding + w, h};
  DrawTextW(dc, &unit, 1, &at, DT_NOPREFIX | DT_NOCLIP | DT_SINGLELINE);
  SelectObject(dc, previous);
  // A character wider or taller than the bitmap is cut to it, so the scan below stays within its
  // pixels.
  int32_t cellWidth = std::min(w + 2 * padding, glyphBitmap->Width());
  w = std::min(w, glyphBitmap->Width());
  h = std::min(h, glyphBitmap->Height());

  if (w < 1 || h < 1 || !glyphBitmap->PixelData()) {
    *record = GlyphRecord{-1, 0, 0, 0, code, 0};
  } else {
    const PackedColour* pixels = glyphBitmap->PixelData();
    int32_t stride = glyphBitmap->RowStride();
    // These starting values describe an empty range; if no ink is found, `last` stays -1 and the
    // map keeps just the measured width of blank columns, as for a space.
    int32_t first = cellWidth, last = -1, inkTop = h, inkBottom = 0;
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < cellWidth; ++x)
        if ((pixels[y * stride + x] >> 16) & 0xFF) {
          first = std::min(first, x), last = std::max(last, x);
          inkTop = std::min(inkTop, y), inkBottom = y + 1;
        }
    // Keep at least the measured width; drop only empty padding.
    int32_t keepFrom = std::min(padding, first), keepTo = std::min(cellWidth, std::max(w + padding, last + 1));
    int32_t kept = keepTo - keepFrom;
    size_t offset = glyphPixels_.size();
    size_t needed = offset + static_cast<size_t>(kept) * h + kMapSlack;
    if (needed > glyphPixels_.capacity())
      glyphPixels_.reserve((needed + kGlyphPixelStep - 1) / kGlyphPixelStep * kGlyphPixelStep);
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = keepFrom; x < keepTo; ++x)
        glyphPixels_.push_back(static_cast<uint8_t>((pixels[y * stride + x] >> 16) & 0xFF));
    // CoverageBlend reads four bytes at a time, and these zeros keep a read at the end of the last
    // row inside the vector.
    glyphPixels_.insert(glyphPixels_.end(), kMapSlack, 0);
    *record = GlyphRecord{static_cast<int32_t>(offset) + 1, kept, h, w, code, padding - keepFrom};
    // Right and bottom are exclusive, and the columns count from the map's left edge rather than
    // the cell's. A blank map keeps the empty box set earlier.
    if (last >= 0)
      ink = InkBox{int16_t(first - keepFrom), int16_t(inkTop), int16_t(last + 1 - keepFrom), int16_t(inkBottom)};
  }
  if (appended) {
    // The others are in order: moving the new record (and its ink) into place sorts them.
    size_t at = size_t(std::upper_bound(extraGlyphs_.begin(), extraGlyphs_.end() - 1, code,
                                        [](uint16_t c, const GlyphRecord& r) { return c < r.code; }) -
                       extraGlyphs_.begin());
    // With codes 200, 300 and a new 250, `at` is 1 and the rotation gives 200, 250, 300. The same
    // move on the ink keeps the indexes matched; `record` and `ink` no longer refer to the new
    // glyph afterwards.
    std::rotate(extraGlyphs_.begin() + at, extraGlyphs_.end() - 1, extraGlyphs_.end());
    std::rotate(extraInk_.begin() + at, extraInk_.end() - 1, extraInk_.end());
  }
  return true;
}

int32_t GFX_CachedFont::MeasureFromCache(const char* text, int32_t length, IBounds* rect,
                                         uint32_t format) {
  int32_t width = 0, height = 0;
  WalkLines(text, length, format, lineHeight_ + lineSpacing_, [&](uint16_t code, int32_t& penX, int32_t penY) {
    GlyphRecord* glyph = FindGlyph(code);
    if (!glyph || glyph->pixelOffset <= 0) return;
    int32_t before = penX;
    penX += glyph->advance;
    // The last stroke may reach past the pen, so the map's right edge counts as well as the
    // advance. A map of 13 columns with leftOffset 1 and advance 10 ends 12 pixels from its pen.
    width = std::max({width, penX, before + glyph->width - glyph->leftOffset});
    height = std::max(height, penY + glyph->height);
  });
  // The rectangle keeps its left and top corner; empty text gives it zero size.
  rect->right = rect->left + width;
  rect->bottom = rect->top + height;
  return height;
}

int32_t GFX_CachedFont::DrawFromCache(GFX_IBitmap* bitmap, const char* text, int32_t length,
                                      IBounds* rect, uint32_t format) {
  float opacity = compositingOpacity_;
  if (format & TextUseInkAlpha) opacity *= static_cast<float>(inkColour_ >> 24) / 255.0f;
  // Invisible text returns before anything is measured or rendered.
  if (pixel_blend::OpacityToWeight(opacity) == 0) return 0;

  int32_t x = rect->left, y = rect->top;
  if (format & kAlignmentBits) {
    IBounds measured;
    // Measures the text as one block, so alignment shifts every line by the same amount and does
    // not centre lines singly. A block 40 wide in a rectangle 100 wide starts 30 from its left
    // edge.
    RenderText(bitmap, text, length, &measured, DT_CALCRECT | (format & DT_SINGLELINE));
    if (format & DT_CENTER) x = rect->left + (rect->Width() - measured.Width()) / 2;
    else if (format & DT_RIGHT) x = rect->right - measured.Width();
    if (format & DT_VCENTER) y = rect->top + (rect->Height() - measured.Height()) / 2;
    else if (format & DT_BOTTOM) y = rect->bottom - measured.Height();
  }
  IBounds clip{0, 0, bitmap->Width(), bitmap->Height()};
  if (!(format & DT_NOCLIP))
    clip = IBounds{std::max(rect->left, 0), std::max(rect->top, 0), std::min(rect->right, clip.right),
                   std::min(rect->bottom, clip.bottom)};
  if (clip.right <= clip.left || clip.bottom <= clip.top || !bitmap->PixelData()) return 0;

  float stored = compositingOpacity_;
  // DrawGlyph takes its opacity from this field, so the value combined with the ink's alpha is put
  // there for the loop and the caller's value is restored after it.
  compositingOpacity_ = opacity;
  int32_t height = 0;
  WalkLines(text, length, format, lineHeight_ + lineSpacing_, [&](uint16_t code, int32_t& penX, int32_t penY) {
    // DrawGlyph works only with cached glyphs, so FindGlyph must come first to render a missing
    // one.
    GlyphRecord* glyph = FindGlyph(code);
    if (!glyph || glyph->pixelOffset <= 0) return;
    DrawGlyph(bitmap, code, x + penX, y + penY, clip);
    penX += glyph->advance;
    height = std::max(height, penY + glyph->height);
  });
  compositingOpacity_ = stored;
  return height;
}

bool GFX_CachedFont::DrawGlyph(GFX_IBitmap* bitmap, int32_t code, int32_t x, int32_t y,
                               const IBounds& clip) {
  if (!bitmap || !bitmap->PixelData() || code < 0 || code > 0xFFFF) return false;
  TextHold hold(FontStateLock());
  GlyphRecord* glyph = FindCachedGlyph(static_cast<uint16_t>(code));
  if (!glyph || glyph->pixelOffset <= 0) return false;
  // The edges are computed in 64 bits, so pen positions near the ends of the 32-bit range cannot
  // overflow. The bitmap's own bounds apply as well as the caller's clip rectangle.
  int64_t left = int64_t(x) - glyph->leftOffset, top = y;
  int64_t fromX = std::max<int64_t>({left, clip.left, 0});
  int64_t fromY = std::max<int64_t>({top, clip.top, 0});
  int64_t toX = std::min<int64_t>({left + glyph->width, clip.right, bitmap->Width()});
  int64_t toY = std::min<int64_t>({top + glyph->height, clip.bottom, bitmap->Height()});
  if (toX <= fromX || toY <= fromY) return false;

  // The paper covers the visible part of the whole map, before the ink box narrows it, so a space
  // in opaque mode still gets its background. It has to be laid down before the ink.
  if (paperMode_ == OPAQUE)
    FillRectangle(bitmap, int32_t(fromX), int32_t(fromY), int32_t(toX - fromX), int32_t(toY - fromY),
                  paperColour_, compositingOpacity_, compositingMode_ & ~BlendUseAlpha);
  int a = pixel_blend::OpacityToWeight(compositingOpacity_);
  // From here on the result is true even if no ink is blended, because the glyph is cached and its
  // cell lies inside the clip.
  if (a == 0) return true;
  // Only the part of the map that holds ink needs blending.
  const InkBox& ink = InkOf(glyph);
  fromX = std::max<int64_t>(fromX, left + ink.left), toX = std::min<int64_t>(toX, left + ink.right);
  fromY = std::max<int64_t>(fromY, top + ink.top), toY = std::min<int64_t>(toY, top + ink.bottom);
  if (toX <= fromX || toY <= fromY) return true;

  // The low byte of the mode selects the blend formula.
  int formula = compositingMode_ & 0xFF;
  const uint8_t* coverage = &glyphPixels_[size_t(glyph->pixelOffset) - 1];
  PackedColour* pixels = bitmap->PixelData();
  int64_t stride = bitmap->RowStride();
  const PackedColour inkColour = inkColour_;
  if (formula == BlendCopy) {
    const CoverageBlend blend(a, inkColour);
    for (int64_t row = fromY; row < toY; ++row)
      blend.Row(pixels + row * stride, coverage + (row - top) * glyph->width, left, fromX, toX, stride);
    return true;
  }
  for (int64_t row = fromY; row < toY; ++row) {
    const uint8_t* mapRow = coverage + (row - top) * glyph->width;
    PackedColour* target = pixels + row * stride;
    // The other formulas go pixel by pixel and keep the destination's alpha byte, whereas copy
    // mode moves it toward 255. Opacity and coverage multiply: a = 128 with c = 128 gives a weight
    // of 64.
    for (int64_t column = fromX; column < toX; ++column)
      if (int c = mapRow[column - left])
        target[column] = (target[column] & 0xFF000000u) |
                         (pixel_blend::WithOpacityAlpha(target[column], inkColour, a * c / 256, formula) & 0xFFFFFFu);
  }
  return true;
}
