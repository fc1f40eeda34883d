// Guards the raster operations: each optimised pixel path against a plain per-channel
// reference, clipping, and hostile arguments that must not write outside the bitmap.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "raster/GFX_MemBitmap.h"
#include "raster/GFX_SysBitmap.h"
#include "raster/RasterOps.h"

namespace {
// Index 0 is blue, 1 green, 2 red and 3 alpha, counted from the low byte of 0xAARRGGBB.
int Byte(uint32_t word, int index) { return int((word >> (8 * index)) & 0xFF); }
uint32_t FromBytes(const int bytes[4]) {
  return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}
int Clamp(int value) { return value < 0 ? 0 : value > 255 ? 255 : value; }

// The documented table formula for one channel.
int Formula(int d, int c, int a, int formula) {
  // The division truncates toward zero, which a right shift would not do for negative differences.
  // With d = 0, c = 255, a = 76: -255 * 180 / 256 is -179, giving 76; a shift would give 75.
  if (formula == 0) return Clamp(c + (d - c) * (256 - a) / 256);
  if (formula == 1) return Clamp(std::min(255, d + c * a / 256));
  // Formula 2 brightens d by dividing it: c = 255 and a = 128 give lift 127, so d = 100 becomes
  // 25600 / 129 = 198. Black stays black.
  int lift = c * a / 256;
  return Clamp(lift > 254 ? d * 256 : d * 256 / (256 - lift));
}

// A filled pixel as documented: exact fractions per byte in copy mode, else the formula on
// B, G, R with the opacity itself as the alpha byte's colour.
uint32_t ReferenceFill(uint32_t d, uint32_t c, float opacity, int mode) {
  if (mode & BlendUseAlpha) opacity *= float(c >> 24) / 255.0f;
  // Opacity becomes 0 to 256, so 1.0 is exactly 256 and 0.999 is 255, which takes the general
  // formula.
  int a = int(opacity * 256);
  int formula = mode & 0xFF;
  int out[4];
  for (int i = 0; i < 4; ++i) {
    int dv = Byte(d, i), cv = Byte(c, i);
    // Each fraction is truncated by itself, so these forms differ from the formula: c = 255 over d
    // = 0 at a = 128 gives 127 here and 128 there. For the alpha byte the formula takes a as the
    // colour, capped at 255 because a can be 256.
    if (formula == 0 && a == 256) out[i] = cv;
    else if (formula == 0 && a == 128) out[i] = dv / 2 + cv / 2;
    else if (formula == 0 && a == 64) out[i] = dv / 2 + dv / 4 + cv / 4;
    else if (formula == 0 && a == 192) out[i] = cv / 2 + cv / 4 + dv / 4;
    else out[i] = Formula(dv, i == 3 ? std::min(a, 255) : cv, a, formula);
  }
  // A small product also ends here: colour alpha 0x12 at opacity 0.01 gives a = 0, so the pixel
  // must stay as it was.
  if (a <= 0) return d;
  return FromBytes(out);
}

// Source-over with straight alpha, as documented for full and reduced opacity.
uint32_t ReferenceSourceOver(uint32_t d, uint32_t s, float opacity) {
  int a = int(opacity * 256), sa = int(s >> 24);
  if (sa == 0) return d;
  if (a == 256 && sa == 255) return s;
  int out[4];
  if (a == 256) {
    // For 0x80FF0000 over black, red is 255 - 255 * 127 / 256 = 129, not 128; the optimised path
    // must show the same rounding.
    for (int i = 0; i < 3; ++i) out[i] = Byte(s, i) + (Byte(d, i) - Byte(s, i)) * (255 - sa) / 256;
    out[3] = std::min(255, Byte(d, 3) + sa);
  } else {
    // sa + 1 maps an opaque source to 256, so its weight is exactly a. With sa = 128 and a = 128
    // the weight is 128 * 129 / 256 = 64.
    int weight = a * (sa + 1) / 256;
    for (int i = 0; i < 3; ++i) out[i] = Byte(s, i) + (Byte(d, i) - Byte(s, i)) * (256 - weight) / 256;
    out[3] = std::min(255, Byte(d, 3) + weight * 255 / 256);
  }
  return FromBytes(out);
}

const uint32_t kColours[] = {0xFF191919, 0x80FF0000, 0x00000000, 0xFFFFFFFF, 0x12345678, 0xC0A0FF07};
const uint32_t kDestinations[] = {0x00000000, 0xFFFFFFFF, 0x7F80FF01, 0xA5C3E1F0};
// The first four give a = 256, 192, 128 and 64, the special forms; 0.3, 0.999 and 0.01 give 76,
// 255 and 2 for the general formula.
const float kOpacities[] = {1.0f, 0.75f, 0.5f, 0.25f, 0.3f, 0.999f, 0.01f};
// The low byte picks the formula; bit 0x10000 makes the colour's alpha scale the opacity.
const int kModes[] = {0, 0x10000, 1, 0x10001, 2, 0x10002};

// Fills the stride padding too, so a test can tell whether an operation wrote beyond the visible
// width.
void Fill(GFX_IBitmap& bitmap, uint32_t value) {
  for (int y = 0; y < bitmap.Height(); ++y)
    for (int x = 0; x < bitmap.RowStride(); ++x) bitmap.PixelData()[y * bitmap.RowStride() + x] = value;
}
uint32_t At(GFX_IBitmap& bitmap, int x, int y) { return bitmap.PixelData()[y * bitmap.RowStride() + x]; }
}  // namespace

TEST(RasterBlend, FillRectangleMatchesReferenceOverColoursOpacitiesAndModes) {
  GFX_MemBitmap bitmap(3, 1);
  for (uint32_t d : kDestinations)
    for (uint32_t c : kColours)
      for (float opacity : kOpacities)
        for (int mode : kModes) {
          Fill(bitmap, d);
          FillRectangle(&bitmap, 1, 0, 1, 1, c, opacity, mode);
          ASSERT_EQ(At(bitmap, 1, 0), ReferenceFill(d, c, opacity, mode))
              << std::hex << "d=" << d << " c=" << c << " mode=" << mode << std::dec << " opacity=" << opacity;
          // The untouched neighbours catch a path that writes more pixels than the one asked for.
          ASSERT_EQ(At(bitmap, 0, 0), d);
          ASSERT_EQ(At(bitmap, 2, 0), d);
        }
}

TEST(RasterBlend, FillWithColourAlphaUsesItsOpacityPaths) {
  GFX_MemBitmap bitmap(4, 4);
  Fill(bitmap, 0xFF000000);
  FillRectangle(&bitmap, 0, 0, 4, 4, 0xFF191919, 1.0f, BlendUseAlpha);
  EXPECT_EQ(At(bitmap, 2, 2), 0xFF191919u);
  Fill(bitmap, 0x00000000);
  // Alpha 0x80 gives 128 / 255 * 256, truncated to 128. Over zero, 0xFE halves to 0x7F and the
  // alpha byte 0x80 to 0x40.
  FillRectangle(&bitmap, 0, 0, 4, 4, 0x80FEFEFE, 1.0f, BlendUseAlpha);
  EXPECT_EQ(At(bitmap, 2, 2), 0x407F7F7Fu);  // the half form on all four bytes
}

TEST(RasterBlend, FillRectangleClipsNegativeOriginAndFarCoordinates) {
  GFX_MemBitmap bitmap(10, 2);
  Fill(bitmap, 0);
  // Columns -3 to 6 are asked for, so clipping must shorten the width as well as move the origin.
  FillRectangle(&bitmap, -3, 0, 10, 1, 0xFFFFFFFF, 1.0f, 0);
  for (int x = 0; x < 10; ++x) EXPECT_EQ(At(bitmap, x, 0), x <= 6 ? 0xFFFFFFFFu : 0u) << x;
  Fill(bitmap, 0);
  // INT32_MIN + INT32_MAX is -1, so this rectangle ends before the bitmap and draws nothing, as
  // the zero at (4, 1) confirms. In the next call 5 + INT32_MAX exceeds 32 bits, yet the fill must
  // reach the far corner.
  FillRectangle(&bitmap, INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, 0xFFFFFFFF, 1.0f, 0);
  FillRectangle(&bitmap, 5, 1, INT32_MAX, INT32_MAX, 0xFFFFFFFF, 1.0f, 0);
  EXPECT_EQ(At(bitmap, 9, 1), 0xFFFFFFFFu);
  EXPECT_EQ(At(bitmap, 4, 1), 0u);
}

TEST(RasterBlend, DiagonalAntialiasedLineUsesThreeQuarterAndQuarterForms) {
  GFX_MemBitmap bitmap(8, 8);
  const uint32_t d = 0x7F80FF01, c = 0xC0A0FF07;
  Fill(bitmap, d);
  DrawLineSegment(&bitmap, 1, 1, 5, 5, c, 1.0f, 0, true);
  auto perByte = [](uint32_t dw, uint32_t cw, bool main) {
    int out[4];
    for (int i = 0; i < 4; ++i) {
      int dv = Byte(dw, i), cv = Byte(cw, i);
      // For the alpha bytes 0xC0 over 0x7F, the line gets 96 + 48 + 31 = 175 and its neighbours 48
      // + 31 + 63 = 142.
      out[i] = main ? cv / 2 + cv / 4 + dv / 4 : cv / 4 + dv / 4 + dv / 2;
    }
    return FromBytes(out);
  };
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      bool onLine = x == y && x >= 1 && x <= 5;
      // Side pixels lie between the two ends only: (2, 1) is blended, while (6, 5) and (1, 0) are
      // not.
      bool beside = (x == y + 1 || y == x + 1) && std::min(x, y) >= 1 && std::max(x, y) <= 5;
      uint32_t expected = onLine ? perByte(d, c, true) : beside ? perByte(d, c, false) : d;
      EXPECT_EQ(At(bitmap, x, y), expected) << x << "," << y;
    }
}

TEST(RasterBlend, DiagonalWithoutAntialiasingBlendsEachPixelOnce) {
  GFX_MemBitmap bitmap(8, 8);
  Fill(bitmap, 0xFF102030);
  // Drawn from top right to bottom left at partial opacity, where blending a pixel twice would
  // change its value.
  DrawLineSegment(&bitmap, 6, 0, 0, 6, 0xFFF0E0D0, 0.3f, 0, false);
  for (int k = 0; k <= 6; ++k)
    EXPECT_EQ(At(bitmap, 6 - k, k), ReferenceFill(0xFF102030, 0xFFF0E0D0, 0.3f, 0)) << k;
  EXPECT_EQ(At(bitmap, 5, 0), 0xFF102030u);
}

TEST(RasterBlend, LinesDrawBothEndsAndIgnoreColourAlpha) {
  GFX_MemBitmap bitmap(16, 8);
  Fill(bitmap, 0);
  DrawLineSegment(&bitmap, 0, 2, 15, 2, 0x00FF8040, 1.0f, 0, false);  // alpha 0, full strength
  EXPECT_EQ(At(bitmap, 0, 2), 0x00FF8040u);
  EXPECT_EQ(At(bitmap, 15, 2), 0x00FF8040u);
  Fill(bitmap, 0);
  DrawLineSegment(&bitmap, 1, 1, 13, 5, 0xFFFFFFFF, 1.0f, 0, false);
  // The line is wider than tall, so it steps by column and must leave exactly one pixel in each,
  // without gaps or doubled steps.
  for (int x = 1; x <= 13; ++x) {
    int inked = 0;
    for (int y = 0; y < 8; ++y) inked += At(bitmap, x, y) != 0;
    EXPECT_EQ(inked, 1) << "column " << x;
  }
  EXPECT_EQ(At(bitmap, 1, 1), 0xFFFFFFFFu);
  EXPECT_EQ(At(bitmap, 13, 5), 0xFFFFFFFFu);
}

TEST(RasterBlend, WuLineSplitsEachColumnBetweenTwoPixels) {
  GFX_MemBitmap bitmap(16, 8);
  Fill(bitmap, 0xFF000000);
  DrawLineSegment(&bitmap, 1, 1, 14, 5, 0xFFFFFFFF, 1.0f, 0, true);
  EXPECT_EQ(At(bitmap, 1, 1), 0xFFFFFFFFu);
  EXPECT_EQ(At(bitmap, 14, 5), 0xFFFFFFFFu);
  for (int x = 2; x <= 13; ++x) {
    int sum = 0;
    // White over black makes the red byte the pixel's coverage, so a column's two parts add up to
    // nearly 255; the tolerance allows for truncation in each part.
    for (int y = 0; y < 8; ++y) sum += Byte(At(bitmap, x, y), 2);
    EXPECT_NEAR(sum, 254, 3) << "column " << x;
  }
}

TEST(RasterBlend, DiscOfRadiusZeroChangesOnePixelAndDiscsAreSymmetric) {
  GFX_MemBitmap bitmap(21, 21);
  Fill(bitmap, 0);
  FillDisc(&bitmap, 10, 10, 0, 0xFFFFFFFF, 1.0f, 0);
  int changed = 0;
  for (int y = 0; y < 21; ++y)
    for (int x = 0; x < 21; ++x) changed += At(bitmap, x, y) != 0;
  EXPECT_EQ(changed, 1);
  EXPECT_EQ(At(bitmap, 10, 10), 0xFFFFFFFFu);

  Fill(bitmap, 0xFF000000);
  FillDisc(&bitmap, 10, 10, 7.6f, 0xFFFFFFFF, 0.5f, 0);  // half opacity shows double blends
  for (int y = 0; y < 21; ++y)
    for (int x = 0; x < 21; ++x) {
      // Mirroring left to right and swapping x with y together imply all eight symmetries of the
      // disc.
      EXPECT_EQ(At(bitmap, x, y), At(bitmap, 20 - x, y)) << x << "," << y;
      EXPECT_EQ(At(bitmap, x, y), At(bitmap, y, x)) << x << "," << y;
      // One half blend of white over black gives 127; a second would give 63 + 127 = 190.
      EXPECT_LE(Byte(At(bitmap, x, y), 0), 0x7F);  // never blended twice
    }
  EXPECT_EQ(At(bitmap, 10, 10), 0xFE7F7F7Fu);  // the half form, alpha byte included
  EXPECT_EQ(At(bitmap, 10, 3), 0xFE7F7F7Fu);   // inside up to trunc(7.6) on the axis
  // a is 76, so the colour bytes are 255 - 179 = 76 (0x4C). The alpha byte uses 76 as its colour:
  // 76 + 179 * 180 / 256 = 201 (0xC9).
  EXPECT_EQ(At(bitmap, 10, 2), 0xC94C4C4Cu);   // rim: a = 128 x 0.6 by the copy formula
  EXPECT_EQ(At(bitmap, 10, 1), 0xFF000000u);
}

TEST(RasterBlend, CopyBitmapWithAlphaMatchesSourceOverReference) {
  GFX_MemBitmap source(1, 1), target(1, 1);
  // The alphas cover both shortcuts, 0 and 255, the values right beside them, 1 and 254, and the
  // middle.
  const uint32_t sources[] = {0x00FFFFFF, 0xFF123456, 0x80FF0000, 0x01ABCDEF, 0xFE00FF00};
  for (uint32_t d : kDestinations)
    for (uint32_t s : sources)
      for (float opacity : {1.0f, 0.5f, 0.3f}) {
        source.PixelData()[0] = s;
        target.PixelData()[0] = d;
        CopyBitmap(&target, &source, 0, 0, nullptr, opacity, BlendUseAlpha);
        EXPECT_EQ(target.PixelData()[0], ReferenceSourceOver(d, s, opacity))
            << std::hex << d << " " << s << std::dec << " " << opacity;
      }
}

TEST(RasterBlend, CopyBitmapOpaqueHalfAndFormulaPaths) {
  GFX_MemBitmap source(3, 2), target(5, 4);
  for (float opacity : {1.0f, 0.5f, 0.3f}) {
    Fill(source, 0x80FF4020);
    Fill(target, 0x10204060);
    CopyBitmap(&target, &source, 1, 1, nullptr, opacity, 0);
    int a = int(opacity * 256);
    int out[4];
    for (int i = 0; i < 4; ++i) {
      int dv = Byte(0x10204060, i), sv = Byte(0x80FF4020, i);
      // Without BlendUseAlpha the source's alpha is blended like any other byte and does not
      // weaken the copy; unlike in ReferenceFill, the alpha byte mixes with the source's own
      // value, not with a.
      out[i] = a == 256 ? sv : a == 128 ? dv / 2 + sv / 2 : sv + (dv - sv) * (256 - a) / 256;
    }
    EXPECT_EQ(At(target, 1, 1), FromBytes(out)) << opacity;
    EXPECT_EQ(At(target, 3, 2), FromBytes(out));
    EXPECT_EQ(At(target, 4, 2), 0x10204060u);
    EXPECT_EQ(At(target, 1, 3), 0x10204060u);
  }
}

TEST(RasterBlend, CopyBitmapClipsSourceRectangleAndDestination) {
  GFX_MemBitmap source(4, 4), target(4, 4);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) source.PixelData()[y * 4 + x] = 0xFF000000u | uint32_t(y * 16 + x);
  Fill(target, 0);
  // Target (0, 0) takes source (1, 2), that is 33. Target (3, 0) would need source column 4, which
  // does not exist, so it stays 0.
  CopyBitmap(&target, &source, -1, -2, nullptr, 1.0f, 0);  // negative destination
  EXPECT_EQ(At(target, 0, 0), 0xFF000000u | (2 * 16 + 1));
  EXPECT_EQ(At(target, 2, 1), 0xFF000000u | (3 * 16 + 3));
  EXPECT_EQ(At(target, 3, 0), 0u);
  Fill(target, 0);
  // The last two numbers are exclusive right and bottom edges: source -1 to 1 maps to target 0 to
  // 2. Clipping must keep that offset, so source (0, 0) lands on target (1, 1), not (0, 0).
  GFX_SourceRect outside{-1, -1, 2, 2};  // starts outside the source
  CopyBitmap(&target, &source, 0, 0, &outside, 1.0f, 0);
  EXPECT_EQ(At(target, 0, 0), 0u);
  EXPECT_EQ(At(target, 1, 1), 0xFF000000u);
  EXPECT_EQ(At(target, 2, 2), 0xFF000000u | 17);
  EXPECT_EQ(At(target, 3, 3), 0u);
  GFX_MemBitmap empty(0, 0);
  Fill(target, 7);
  CopyBitmap(&target, &empty, 0, 0, nullptr, 1.0f, 0);
  CopyBitmap(&target, nullptr, 0, 0, nullptr, 1.0f, 0);
  EXPECT_EQ(At(target, 0, 0), 7u);
}

TEST(RasterBlend, HostileArgumentsWriteNothingOutsideTheBitmap) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  GFX_MemBitmap bitmap(5, 5);  // stride 8: columns 5..7 are padding that must stay untouched
  GFX_MemBitmap small(3, 3);
  Fill(small, 0xFFFFFFFF);
  for (float opacity : {nan, inf, -inf, -1.0f, 0.0f, 5.0f, 1.0f}) {
    Fill(bitmap, 0x55555555);
    FillRectangle(&bitmap, -100, -100, 1000, 1000, 0xFFFFFFFF, opacity, 0x10002);
    DrawLineSegment(&bitmap, -1000000, -3, 2000000, 9, 0xFFFFFFFF, opacity, 1, true);
    // The distance between these ends is 2^32 - 1, which does not fit in 32 signed bits.
    DrawLineSegment(&bitmap, INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, 0xFFFFFFFF, opacity, 0, true);
    DrawLineSegment(&bitmap, 4, -7, 4, 900, 0xFFFFFFFF, opacity, 2, false);
    for (float value : {nan, inf, 1e30f, -1e30f, 3.0f})
      FillDisc(&bitmap, value, 2, 3, 0xFFFFFFFF, opacity, 0),
          FillDisc(&bitmap, 2, 2, value, 0xFFFFFFFF, opacity, 0);
    CopyBitmap(&bitmap, &small, 3, 3, nullptr, opacity, 0x10000);
    CopyBitmap(&bitmap, &small, INT32_MAX, INT32_MIN, nullptr, opacity, 0);
    GFX_SourceRect wild{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX};
    CopyBitmap(&bitmap, &small, 4, 4, &wild, opacity, 1);
    for (int y = 0; y < 5; ++y)
      for (int x = 5; x < 8; ++x) ASSERT_EQ(At(bitmap, x, y), 0x55555555u) << opacity;
    // Written as a negation so that NaN counts as nothing to draw; opacity <= 0 would be false for
    // it.
    if (!(opacity > 0)) {
      ASSERT_EQ(At(bitmap, 2, 2), 0x55555555u) << opacity;
    }
  }
  FillRectangle(nullptr, 0, 0, 1, 1, 0, 1.0f, 0);
  DrawLineSegment(nullptr, 0, 0, 1, 1, 0, 1.0f, 0, true);
  FillDisc(nullptr, 0, 0, 1, 0, 1.0f, 0);
  // A bitmap of size 0 has a null pixel pointer, so this call must return before it touches a
  // pixel.
  GFX_SysBitmap failed(0, 0);
  FillRectangle(&failed, 0, 0, 1, 1, 0, 1.0f, 0);
}
