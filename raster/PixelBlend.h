// Per-pixel blend formulas shared by the raster operations. Opacity `a` runs 0..256.
#pragma once

#include <cmath>
#include <cstdint>

#include "raster/PackedColour.h"

namespace pixel_blend {

constexpr uint32_t kLow7 = 0x7F7F7F7Fu;
constexpr uint32_t kLow6 = 0x3F3F3F3Fu;

// Byte-parallel exact fractions over all four bytes of the word.
inline uint32_t Half(uint32_t d, uint32_t c) { return ((d >> 1) & kLow7) + ((c >> 1) & kLow7); }
inline uint32_t Quarter(uint32_t d, uint32_t c) {  // a = 64: d/2 + d/4 + c/4
  return ((d >> 1) & kLow7) + ((d >> 2) & kLow6) + ((c >> 2) & kLow6);
}
inline uint32_t ThreeQuarters(uint32_t d, uint32_t c) {  // a = 192: c/2 + c/4 + d/4
  return ((c >> 1) & kLow7) + ((c >> 2) & kLow6) + ((d >> 2) & kLow6);
}

// One channel by the formula of the mode's low byte; results stay in 0..255.
inline int Channel(int d, int c, int a, int formula) {
  int result;
  switch (formula) {
    case BlendCopy:
      result = c + (d - c) * (256 - a) / 256;
      break;
    case BlendAdd:
      result = d + c * a / 256;
      break;
    default: {  // BlendDodge
      int lift = c * a / 256;
      result = lift > 254 ? d * 256 : d * 256 / (256 - lift);
    }
  }
  return result < 0 ? 0 : result > 255 ? 255 : result;
}

inline bool KnownFormula(int32_t mode) {
  int formula = mode & 0xFF;
  return formula == BlendCopy || formula == BlendAdd || formula == BlendDodge;
}

// Colour at opacity a: B, G and R by the formula, the alpha byte with a itself as colour.
inline uint32_t WithOpacityAlpha(uint32_t d, uint32_t c, int a, int formula) {
  return (uint32_t(Channel(d >> 24, a > 255 ? 255 : a, a, formula)) << 24) |
         (uint32_t(Channel((d >> 16) & 0xFF, (c >> 16) & 0xFF, a, formula)) << 16) |
         (uint32_t(Channel((d >> 8) & 0xFF, (c >> 8) & 0xFF, a, formula)) << 8) |
         uint32_t(Channel(d & 0xFF, c & 0xFF, a, formula));
}

// All four channels by the formula (blits).
inline uint32_t AllChannels(uint32_t d, uint32_t s, int a, int formula) {
  return (uint32_t(Channel(d >> 24, s >> 24, a, formula)) << 24) |
         (uint32_t(Channel((d >> 16) & 0xFF, (s >> 16) & 0xFF, a, formula)) << 16) |
         (uint32_t(Channel((d >> 8) & 0xFF, (s >> 8) & 0xFF, a, formula)) << 8) |
         uint32_t(Channel(d & 0xFF, s & 0xFF, a, formula));
}

// A colour pixel at opacity a, taking the exact word forms in copy mode.
inline uint32_t Plot(uint32_t d, uint32_t c, int a, int formula) {
  if (formula == BlendCopy) {
    if (a >= 256) return c;
    if (a == 128) return Half(d, c);
    if (a == 64) return Quarter(d, c);
    if (a == 192) return ThreeQuarters(d, c);
  }
  return WithOpacityAlpha(d, c, a, formula);
}

// Opacity 0..1 as 0..256; NaN and non-positive values give 0, values above 1 give 256.
inline int OpacityToWeight(float opacity) {
  if (!(opacity > 0.0f)) return 0;
  if (opacity >= 1.0f) return 256;
  return static_cast<int>(opacity * 256.0f);
}

}  // namespace pixel_blend
