// A font that measures and draws UTF-8 text into any bitmap.
#pragma once

#include <windows.h>

#include <cstdint>

#include "raster/GFX_IBitmap.h"
#include "raster/IBounds.h"

// Font flags.
enum GFX_FontFlags : int32_t {
  FontOwnsHandle = 0x200,    // the font deletes its GDI font when replaced or destroyed
  FontPreferNative = 0x400,  // draw with GDI text output whenever possible
  FontGlyphStyleMask = 0x1F7,  // rotated, upward, pre-rendered, ... : force the glyph cache
};

// Text format word: the Win32 DT_ flags plus this bit.
constexpr uint32_t TextUseInkAlpha = 0x40000000;  // opacity times the ink colour's alpha

class GFX_IFont {
 public:
  virtual ~GFX_IFont() = default;
  virtual void AdoptGdiFont(HFONT font, int32_t flags) = 0;
  virtual PackedColour SetInkColour(PackedColour colour) = 0;    // returns the previous one
  virtual PackedColour SetPaperColour(PackedColour colour) = 0;  // used in opaque mode only
  virtual PackedColour SetOutlineColour(PackedColour colour) = 0;
  virtual int32_t SetPaperMode(int32_t mode) = 0;  // 1 transparent, 2 opaque; returns previous
  virtual void SetCompositing(int32_t mode, float opacity) = 0;
  // Draws the text (UTF-8; length -1 runs to the terminating zero) into the rectangle, or
  // with DT_CALCRECT measures it and sets rect.right and rect.bottom. Returns the height of
  // the text drawn or measured, 0 when nothing was drawn. Without a bitmap only measuring
  // is possible.
  virtual int32_t RenderText(GFX_IBitmap* bitmap, const char* text, int32_t length, IBounds* rect,
                             uint32_t format) = 0;
  virtual PackedColour InkColour() = 0;
  virtual HFONT GdiFontHandle() = 0;
  virtual int32_t LineHeight() = 0;
};
