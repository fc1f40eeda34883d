// The 32-bit pixel and colour word, and the blend-mode word of the raster operations.
#pragma once

#include <cstdint>

// 0xAARRGGBB with straight (not premultiplied) alpha; in memory the bytes are B, G, R, A.
typedef uint32_t PackedColour;

// Blend-mode word: the low byte picks the formula, BlendUseAlpha scales the opacity by the
// colour's alpha (fills) or by each source pixel's alpha (blits).
enum BlendMode : int32_t {
  BlendCopy = 0,
  BlendAdd = 1,
  BlendDodge = 2,
  BlendUseAlpha = 0x10000,
};

inline PackedColour PackColour(int alpha, int red, int green, int blue) {
  return (static_cast<uint32_t>(alpha) << 24) | ((static_cast<uint32_t>(red) & 0xFF) << 16) |
         ((static_cast<uint32_t>(green) & 0xFF) << 8) | (static_cast<uint32_t>(blue) & 0xFF);
}
