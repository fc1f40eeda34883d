// The small shared types of the editor: colours, text styles, blend styles, mouse flags, keys,
// cursor shapes.
#pragma once

#include <cstdint>

#include "raster/IBounds.h"

class GFX_IFont;

// A colour as alpha, red, green, blue, each 0..255 (alpha 255 is opaque).
struct IRgba {
  int32_t alpha = 255;
  int32_t red = 0;
  int32_t green = 0;
  int32_t blue = 0;

  IRgba() = default;
  IRgba(int32_t a, int32_t r, int32_t g, int32_t b) : alpha(a), red(r), green(g), blue(b) {}
  // The raster word 0xAARRGGBB: the low byte of each colour, the whole alpha shifted.
  uint32_t Packed() const {
    return (static_cast<uint32_t>(alpha) << 24) | ((static_cast<uint32_t>(red) & 0xFF) << 16) |
           ((static_cast<uint32_t>(green) & 0xFF) << 8) | (static_cast<uint32_t>(blue) & 0xFF);
  }
  bool operator==(const IRgba& o) const {
    return alpha == o.alpha && red == o.red && green == o.green && blue == o.blue;
  }
};
static_assert(sizeof(IRgba) == 16, "IRgba is four 32-bit fields");

const IRgba kOpaqueBlack(255, 0, 0, 0);
const IRgba kOpaqueWhite(255, 255, 255, 255);

enum ITextAlignment : int32_t { kAlignLeft = 0, kAlignCentre = 1, kAlignRight = 2 };
enum ITextWeight : int32_t { kStyleNormal = 0, kStyleBold = 1, kStyleItalic = 2 };

// How one line of text is drawn. The font is found on first use and owned by the font cache.
struct ITextStyle {
  static constexpr int kFaceSize = 32;

  char face[kFaceSize] = "Verdana";
  int32_t size = 12;
  IRgba colour = kOpaqueBlack;
  IRgba entryBackground = kOpaqueWhite;
  IRgba entryForeground = kOpaqueBlack;
  int32_t style = kStyleNormal;
  int32_t alignment = kAlignCentre;
  int32_t orientation = 0;
  int32_t quality = 0;  // 0 system default, 1 no anti-aliasing, 2 anti-aliased, 3 ClearType
  GFX_IFont* font = nullptr;

  ITextStyle() = default;
  // Null pointers take the defaults; a face longer than 31 characters is cut to fit.
  ITextStyle(int32_t size, const IRgba* colour, const char* face, int32_t style, int32_t alignment,
             int32_t orientation, int32_t quality, const IRgba* entryBackground, const IRgba* entryForeground);
  void SetFace(const char* newFace);
  // The same style at another size, without a font (it is found again on first use).
  ITextStyle Resized(int32_t newSize) const;
};

// How drawing is combined with the back buffer: a kind and an opacity.
struct IBlendStyle {
  int32_t kind = 0;
  float weight = 1.0f;
  // The raster mode word of the kind: 1 copy, 2 add, 3 dodge (both with alpha), else copy with alpha.
  int32_t RasterMode() const;
};

// Button and modifier state of a mouse event.
struct IMouseFlags {
  bool left = false;
  bool right = false;
  bool shift = false;
  bool control = false;
  bool alt = false;
};

// Keys the editor handles: space, the four cursor keys, digits and letters.
enum IEditorKey : int32_t {
  kKeySpace = 0,
  kKeyUp = 1,
  kKeyDown = 2,
  kKeyLeft = 3,
  kKeyRight = 4,
  kKeyDigit0 = 5,   // to kKeyDigit0 + 9
  kKeyLetterA = 15  // to kKeyLetterA + 25
};

// The pointer shapes of IGraphics::SetCursorShape; a code outside the list shows the arrow.
enum ICursorShape : int {
  kCursorArrow = 0,
  kCursorTextBeam = 1,
  kCursorBusy = 2,
  kCursorCross = 3,
  kCursorUpArrow = 4,
  kCursorResizeNwSe = 5,  // the diagonal from top-left to bottom-right
  kCursorResizeNeSw = 6,
  kCursorResizeHorizontal = 7,
  kCursorResizeVertical = 8,
  kCursorMove = 9,
  kCursorNotAllowed = 10,
  kCursorHand = 11,
  kCursorArrowBusy = 12,
  kCursorHelp = 13,
};
