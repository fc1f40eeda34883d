// Drawing primitives for controls: lines, filled rectangles and single-line text, drawn into
// the back buffer with the raster operations; fonts come from the process-wide cache.
#include <windows.h>

#include <algorithm>

#include "gui/FontCache.h"
#include "gui/IGraphics.h"
#include "raster/FontStateLock.h"
#include "raster/GFX_CachedFont.h"
#include "raster/GFX_SysBitmap.h"
#include "raster/RasterOps.h"

namespace {

// Each primitive turns an optional blend into a weight and a raster mode, packs the colour into
// one word and passes both, with whole-pixel coordinates, to a raster routine that works on the
// back buffer. FillBounds first cuts its rectangle to the running draw pass through ClippedToPass.
// Text takes the font pointer kept in the style, which FindFont fills on first use, and then sets
// the colour and renders under one hold of the shared font lock.
constexpr uint32_t kTextSingleLineCentred = DT_SINGLELINE | DT_VCENTER | DT_NOCLIP;
constexpr int32_t kFontFlags = FontOwnsHandle | FontPreferNative;

// A null blend becomes kind 0 with weight 1.0, which RasterMode maps to 0x10000.
IBlendStyle BlendOrDefault(const IBlendStyle* blend) { return blend != nullptr ? *blend : IBlendStyle(); }

// Quality 1 has no case of its own: it shares the default branch with unlisted values, so 7 also
// gives text without anti-aliasing, not the system default.
DWORD FontQuality(int32_t quality) {
  switch (quality) {
    case 0:
      return DEFAULT_QUALITY;
    case 2:
      return ANTIALIASED_QUALITY;
    case 3:
      return CLEARTYPE_QUALITY;
    default:
      return NONANTIALIASED_QUALITY;
  }
}

}  // namespace

bool IGraphics::DrawStraightLine(const IRgba& colour, float x1, float y1, float x2, float y2,
                                 const IBlendStyle* blend, bool antialias) {
  IBlendStyle style = BlendOrDefault(blend);
  // The casts cut towards zero, so an end at 10.9 lands on pixel 10 even when antialias is set.
  DrawLineSegment(backBuffer_.get(), static_cast<int32_t>(x1), static_cast<int32_t>(y1), static_cast<int32_t>(x2),
                  static_cast<int32_t>(y2), colour.Packed(), style.weight, style.RasterMode(), antialias);
  return true;
}

bool IGraphics::FillBounds(const IRgba& colour, const IBounds& bounds, const IBlendStyle* blend) {
  IBlendStyle style = BlendOrDefault(blend);
  IBounds r = ClippedToPass(bounds);
  // Right and bottom are exclusive: left 10 and right 30 fill 20 columns, 10 to 29.
  FillRectangle(backBuffer_.get(), r.left, r.top, r.right - r.left, r.bottom - r.top, colour.Packed(), style.weight,
                style.RasterMode());
  return true;
}

IBounds IGraphics::ClippedToPass(const IBounds& bounds) const {
  // An empty clip means no draw pass is limiting fills, so the bounds go through unchanged.
  if (drawClip_.IsEmpty()) return bounds;
  // The parentheses around std::max and std::min keep the macros of the same names in windows.h
  // from expanding.
  IBounds r{(std::max)(bounds.left, drawClip_.left), (std::max)(bounds.top, drawClip_.top),
            (std::min)(bounds.right, drawClip_.right), (std::min)(bounds.bottom, drawClip_.bottom)};
  // Rectangles that do not meet give crossed edges: 0..30 against a clip of 50..80 yields left 50
  // and right 30, a width of -20. The zero rectangle keeps negative sizes away from FillRectangle.
  if (r.right <= r.left || r.bottom <= r.top) return IBounds{0, 0, 0, 0};  // draws nothing
  return r;
}

// A rounded rectangle with corner radius 0: the rectangle, two zero-width edge fills and four
// single-pixel discs at the corners, as the original drawing sequence has it.
bool IGraphics::FillRoundedBounds(const IRgba& colour, const IBounds& b, const IBlendStyle* blend) {
  IBlendStyle style = BlendOrDefault(blend);
  GFX_IBitmap* target = backBuffer_.get();
  uint32_t packed = colour.Packed();
  int32_t mode = style.RasterMode();
  FillRectangle(target, b.left, b.top, b.right - b.left, b.bottom - b.top, packed, style.weight, mode);
  FillRectangle(target, b.left, b.top, 0, b.bottom - b.top, packed, style.weight, mode);
  FillRectangle(target, b.right, b.top, 0, b.bottom - b.top, packed, style.weight, mode);
  FillDisc(target, static_cast<float>(b.left), static_cast<float>(b.top), 0.0f, packed, style.weight, mode);
  // The last pixel inside the exclusive right and bottom edges is one less, so right 30 puts the
  // disc at 29.
  FillDisc(target, static_cast<float>(b.right - 1), static_cast<float>(b.bottom - 1), 0.0f, packed, style.weight,
           mode);
  FillDisc(target, static_cast<float>(b.right - 1), static_cast<float>(b.top), 0.0f, packed, style.weight, mode);
  FillDisc(target, static_cast<float>(b.left), static_cast<float>(b.bottom - 1), 0.0f, packed, style.weight, mode);
  return true;
}

// The found or new font is also stored in the style, which spares later draws the cache search.
// CreateFontA counts angles in tenths of a degree, hence an orientation of 90 is passed as 900.
GFX_IFont* IGraphics::FindFont(ITextStyle& style) {
  FontCache& cache = FontCache::Instance();
  if (GFX_IFont* found = cache.Find(style.size, style.orientation, style.style, style.face)) {
    style.font = found;
    return found;
  }
  // The font is made outside the cache's lock; only the search and the insertion hold it.
  HFONT handle = CreateFontA(style.size, 0, style.orientation * 10, style.orientation * 10,
                             style.style == kStyleBold ? FW_BOLD : FW_NORMAL, style.style == kStyleItalic, FALSE,
                             FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                             FontQuality(style.quality), DEFAULT_PITCH, style.face);
  // On failure the style's font is left as it was, and DrawTextInBounds reports false.
  if (handle == nullptr) return nullptr;
  auto* font = new GFX_CachedFont();
  font->AdoptGdiFont(handle, kFontFlags);
  // Another thread may insert the same font after the search above, so the pointer the cache
  // returns is used rather than the local one.
  style.font = cache.Insert(style.size, style.orientation, style.style, style.face, font);
  return style.font;
}

// With measure set nothing is drawn and bounds shrinks to the text; otherwise bounds is left
// alone. Empty or null text succeeds without touching bounds in either mode.
bool IGraphics::DrawTextInBounds(ITextStyle& style, const char* text, IBounds& bounds, bool measure) {
  if (text == nullptr || text[0] == '\0') return true;
  GFX_IFont* font = style.font != nullptr ? style.font : FindFont(style);
  if (font == nullptr) return false;
  // The font is shared with other editors and instances: its colour and text stay ours only
  // while the text lock is held.
  std::lock_guard<std::recursive_mutex> hold(FontStateLock());
  font->SetInkColour(style.colour.Packed());
  uint32_t format = kTextSingleLineCentred;
  if (style.colour.alpha != 255) format |= TextUseInkAlpha;
  // Left alignment needs no flag because DT_LEFT is zero.
  if (style.alignment == kAlignCentre) format |= DT_CENTER;
  if (style.alignment == kAlignRight) format |= DT_RIGHT;
  if (!measure) {
    // RenderText takes a pointer to the rectangle, so it gets a copy and the caller's bounds
    // cannot change.
    IBounds area = bounds;
    font->RenderText(backBuffer_.get(), text, -1, &area, format);
    return true;
  }
  IBounds extent{0, 0, 0, 0};
  font->RenderText(nullptr, text, -1, &extent, format | DT_CALCRECT);
  int32_t w = extent.right - extent.left, h = extent.bottom - extent.top;
  if (style.alignment == kAlignLeft) {
    bounds.right = bounds.left + w;
  } else if (style.alignment == kAlignCentre) {
    // Both old edges are read before left is overwritten. Bounds 10..110 with a text width of 41
    // have centre 60, less 41 / 2 = 20, giving 40..81.
    bounds.left = static_cast<int32_t>(static_cast<double>(bounds.left + bounds.right) * 0.5) - w / 2;
    bounds.right = bounds.left + w;
  } else if (style.alignment == kAlignRight) {
    bounds.left = bounds.right - w;
  }
  bounds.bottom = bounds.top + h;
  return true;
}
