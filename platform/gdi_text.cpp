// DrawText and text extents. One layout serves measuring and drawing: lines of whole-pixel
// glyph advances, each line one cell (tmHeight) high.
#include "gdi_objects.h"

#include <qmc_layer.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <vector>

using namespace qmcgdi;

namespace {
// Atomic because it is raised before the lock is taken and read without it. Measuring calls count
// as well as drawing ones.
std::atomic<long> drawTextCalls{0};

struct Line {
  std::u32string text;
  int width = 0;
};

// Joins surrogate pairs: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. A surrogate without
// its partner becomes U+FFFD, and one at the very end does not cause a read past length.
std::u32string FromUtf16(LPCWSTR text, int length) {
  std::u32string codes;
  for (int i = 0; i < length; ++i) {
    char32_t unit = text[i];
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < length && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      codes.push_back(0x10000 + ((unit - 0xD800) << 10) + (text[i + 1] - 0xDC00));
      ++i;
    } else {
      codes.push_back(unit >= 0xD800 && unit <= 0xDFFF ? 0xFFFD : unit);
    }
  }
  return codes;
}

// '&' marks a mnemonic: it is dropped, and "&&" stands for one '&'.
std::u32string WithoutPrefixes(const std::u32string& text) {
  // "&File" gives "File" and "A&&B" gives "A&B"; a lone '&' at the end disappears. No underline is
  // recorded for the marked character.
  std::u32string shown;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == U'&') {
      if (i + 1 < text.size()) shown.push_back(text[++i]);  // the marked character stays
      continue;
    }
    shown.push_back(text[i]);
  }
  return shown;
}

// Breaks only at line ends in the text and never wraps at the rectangle's width. There is always
// at least one line, and a trailing newline adds an empty one that counts towards the height.
std::vector<Line> BreakLines(const std::u32string& text, bool singleLine, Font& font) {
  std::vector<Line> lines(1);
  for (size_t i = 0; i < text.size(); ++i) {
    char32_t code = text[i];
    if (code == U'\r' || code == U'\n') {
      if (singleLine) {
        code = U' ';
      } else {
        // CR followed by LF is one break; either of them alone is a break too. In single-line mode
        // each becomes a space of its own.
        if (code == U'\r' && i + 1 < text.size() && text[i + 1] == U'\n') ++i;
        lines.emplace_back();
        continue;
      }
    }
    lines.back().text.push_back(code);
    lines.back().width += font.GlyphFor(code).advance;
  }
  return lines;
}

// Mixes each channel by coverage from 0 to 255 and keeps the pixel's top byte. Pixels hold red in
// bits 16 to 23 while a COLORREF has it in the lowest byte, hence the separate unpacking. Adding
// 127 rounds to nearest: 0 towards 255 at coverage 128 gives 32767 / 255 = 128.
uint32_t Blend(uint32_t pixel, COLORREF colour, int coverage) {
  uint32_t red = GetRValue(colour), green = GetGValue(colour), blue = GetBValue(colour);
  auto mix = [coverage](uint32_t d, uint32_t c) {
    return (d * (255 - coverage) + c * coverage + 127) / 255;
  };
  return (pixel & 0xFF000000u) | (mix((pixel >> 16) & 0xFF, red) << 16) |
         (mix((pixel >> 8) & 0xFF, green) << 8) | mix(pixel & 0xFF, blue);
}

// Full coverage replaces the colour but, going through Blend, still keeps each pixel's top byte.
void FillBackground(Bitmap& target, const RECT& box, const RECT& clip, COLORREF colour) {
  int left = std::max(box.left, clip.left), right = std::min(box.right, clip.right);
  int top = std::max(box.top, clip.top), bottom = std::min(box.bottom, clip.bottom);
  for (int y = top; y < bottom; ++y)
    for (int x = left; x < right; ++x) target.Row(y)[x] = Blend(target.Row(y)[x], colour, 255);
}

void DrawGlyph(Bitmap& target, const Glyph& glyph, int penX, int baseline, const RECT& clip,
               COLORREF colour) {
  // glyph.top counts upwards from the baseline, so it is subtracted: baseline 20 and top 9 start
  // the glyph at row 11.
  int originX = penX + glyph.left, originY = baseline - glyph.top;
  // The loops cover only the overlap of glyph and clip, so the coverage index stays inside the map
  // even when the glyph is cut on the left or at the top.
  int left = std::max<int>(originX, clip.left), right = std::min<int>(originX + glyph.width, clip.right);
  int top = std::max<int>(originY, clip.top), bottom = std::min<int>(originY + glyph.height, clip.bottom);
  for (int y = top; y < bottom; ++y) {
    const uint8_t* coverage = &glyph.coverage[static_cast<size_t>(y - originY) * glyph.width];
    uint32_t* row = target.Row(y);
    for (int x = left; x < right; ++x)
      if (int c = coverage[x - originX]) row[x] = Blend(row[x], colour, c);
  }
}

// Measures or draws, depending on DT_CALCRECT, and returns the text height. An unknown DC, a
// missing rectangle or empty text gives 0.
int LayOutAndDraw(HDC dc, const std::u32string& codes, LPRECT rect, UINT format) {
  ++drawTextCalls;
  std::lock_guard<std::recursive_mutex> hold(Lock());
  auto* context = Find<DeviceContext>(dc, Kind::DeviceContext);
  if (!context || !rect) return 0;
  if (codes.empty()) {
    if (format & DT_CALCRECT) rect->right = rect->left, rect->bottom = rect->top;
    return 0;
  }
  Font& font = *context->font;
  bool singleLine = format & DT_SINGLELINE;
  std::vector<Line> lines =
      BreakLines((format & DT_NOPREFIX) ? codes : WithoutPrefixes(codes), singleLine, font);
  int lineHeight = font.metrics.tmHeight;
  int height = lineHeight * static_cast<int>(lines.size());
  int width = 0;
  for (const Line& line : lines) width = std::max(width, line.width);
  // Measuring ends here without touching a pixel. The rectangle keeps its left and top and is
  // fitted to the text, so it may grow or shrink.
  if (format & DT_CALCRECT) {
    rect->right = rect->left + width;
    rect->bottom = rect->top + height;
    return height;
  }
  int top = rect->top;
  // With a rectangle from 10 to 50 and a height of 16, top is 10 + 24 / 2 = 22. DT_BOTTOM is
  // tested afterwards and wins if both flags are set.
  if (singleLine && (format & DT_VCENTER)) top = rect->top + (rect->bottom - rect->top - height) / 2;
  if (singleLine && (format & DT_BOTTOM)) top = rect->bottom - height;
  // For centred or bottom text the result is the distance from the rectangle's top to the end of
  // the text: 12 + 16 = 28 in that example.
  int result = (singleLine && (format & (DT_VCENTER | DT_BOTTOM))) ? top - rect->top + height : height;

  Bitmap& target = *context->bitmap;
  if (!target.Drawable()) return result;
  // The bitmap's own bounds apply even with DT_NOCLIP, as the drawing helpers check nothing beyond
  // this clip.
  RECT clip{0, 0, target.width, target.height};
  if (!(format & DT_NOCLIP)) {
    clip.left = std::max(clip.left, rect->left), clip.top = std::max(clip.top, rect->top);
    clip.right = std::min(clip.right, rect->right), clip.bottom = std::min(clip.bottom, rect->bottom);
  }
  if (clip.right <= clip.left || clip.bottom <= clip.top) return result;
  for (size_t k = 0; k < lines.size(); ++k) {
    const Line& line = lines[k];
    int y = top + static_cast<int>(k) * lineHeight;
    int x = rect->left;
    if (format & DT_CENTER) x = rect->left + (rect->right - rect->left - line.width) / 2;
    else if (format & DT_RIGHT) x = rect->right - line.width;
    // Each line's background is filled before its glyphs, or it would cover them, and spans only
    // the line's own width.
    if (context->backMode == OPAQUE)
      FillBackground(target, RECT{x, y, x + line.width, y + lineHeight}, clip, context->backColour);
    for (char32_t code : line.text) {
      const Glyph& glyph = font.GlyphFor(code);
      DrawGlyph(target, glyph, x, y + font.metrics.tmAscent, clip, context->textColour);
      x += glyph.advance;
    }
  }
  return result;
}
}  // namespace

extern "C" {

// The length counts UTF-16 units, not characters; -1 means the text is null-terminated.
int WINAPI DrawTextW(HDC dc, LPCWSTR text, int length, LPRECT rect, UINT format) {
  if (!text || length < -1) return 0;
  if (length == -1) length = lstrlenW(text);
  return LayOutAndDraw(dc, FromUtf16(text, length), rect, format);
}

int WINAPI DrawTextA(HDC dc, LPCSTR text, int length, LPRECT rect, UINT format) {
  if (!text || length < -1) return 0;
  if (length == -1) length = static_cast<int>(std::char_traits<char>::length(text));
  std::u32string codes;
  // Each byte becomes the code point of the same value. Without the unsigned cast, a byte such as
  // 0xE9 could be sign-extended to a huge code.
  for (int i = 0; i < length; ++i) codes.push_back(static_cast<unsigned char>(text[i]));
  return LayOutAndDraw(dc, codes, rect, format);
}

// Measures the text as a single line: '&' counts as a normal character, and line ends add no width
// because GlyphFor gives control characters no advance.
BOOL WINAPI GetTextExtentPoint32W(HDC dc, LPCWSTR text, int length, LPSIZE size) {
  if (!text || !size || length < 0) return FALSE;
  std::lock_guard<std::recursive_mutex> hold(Lock());
  auto* context = Find<DeviceContext>(dc, Kind::DeviceContext);
  if (!context) return FALSE;
  size->cx = 0;
  for (char32_t code : FromUtf16(text, length)) size->cx += context->font->GlyphFor(code).advance;
  size->cy = context->font->metrics.tmHeight;
  return TRUE;
}

long QmcLayerDrawTextCalls(void) { return drawTextCalls.load(); }

}  // extern "C"
