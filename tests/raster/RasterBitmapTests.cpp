// Guards the bitmap kinds: sizes, strides, alignment and that storage only grows.
#include <gtest/gtest.h>

#include <cstdint>

#include "raster/GFX_MemBitmap.h"
#include "raster/GFX_SysBitmap.h"

TEST(RasterBitmap, WidthFiveHasStrideEightForBothKinds) {
  GFX_MemBitmap memory(5, 3);
  GFX_SysBitmap system(5, 3);
  // Rows are padded: 5 pixels become 8, and code that steps by Width would land in the wrong row.
  EXPECT_EQ(memory.RowStride(), 8);
  EXPECT_EQ(system.RowStride(), 8);
  EXPECT_FALSE(memory.IsBottomUp());
  EXPECT_FALSE(system.IsBottomUp());
  EXPECT_EQ(memory.DeviceContext(), nullptr);
  EXPECT_NE(system.DeviceContext(), nullptr);
  EXPECT_EQ(memory.QueryExtension(1, nullptr), 0);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(memory.PixelData()) % 64, 0u);
}

TEST(RasterBitmap, SetSizeToCurrentSizeChangesNothing) {
  GFX_MemBitmap memory(10, 10);
  GFX_SysBitmap system(10, 10);
  // SetSize returns whether the size changed; on false the pixel pointer must still hold.
  PackedColour* before = system.PixelData();
  EXPECT_FALSE(memory.SetSize(10, 10));
  EXPECT_FALSE(system.SetSize(10, 10));
  EXPECT_EQ(system.PixelData(), before);
}

TEST(RasterBitmap, SysBitmapKeepsItsStorageWhenShrunk) {
  GFX_SysBitmap bitmap(100, 80);
  PackedColour* pixels = bitmap.PixelData();
  ASSERT_NE(pixels, nullptr);
  EXPECT_TRUE(bitmap.SetSize(30, 20));
  EXPECT_EQ(bitmap.PixelData(), pixels);
  // The stride belongs to the storage, not the visible width: a 30-pixel row still steps by 100.
  // The later 101 rounds up to 104.
  EXPECT_EQ(bitmap.RowStride(), 100);
  EXPECT_EQ(bitmap.Width(), 30);
  EXPECT_TRUE(bitmap.SetSize(101, 20));  // wider than the storage: a new DIB
  EXPECT_EQ(bitmap.RowStride(), 104);
}

TEST(RasterBitmap, MemBitmapGrowsWithHeadRoomAndStaysUsable) {
  GFX_MemBitmap bitmap(0, 0);
  // A bitmap without area has no buffer, so PixelData is null.
  EXPECT_EQ(bitmap.PixelData(), nullptr);
  EXPECT_TRUE(bitmap.SetSize(16, 16));
  EXPECT_TRUE(bitmap.SetSize(17, 16));  // grows with a quarter extra
  PackedColour* grown = bitmap.PixelData();
  EXPECT_TRUE(bitmap.SetSize(18, 16));  // fits in the head-room: no new buffer
  EXPECT_EQ(bitmap.PixelData(), grown);
  // Row 15, column 17 is the far corner of 18 x 16, the pixel that needs the head-room.
  bitmap.PixelData()[bitmap.RowStride() * 15 + 17] = 1;  // last pixel is writable
}

TEST(RasterBitmap, NegativeZeroAndHugeSizesLeaveAnEmptyBitmap) {
  struct Case {
    // 70000 x 70000 is 4.9 billion pixels, more than 32 bits can count; INT32_MAX is already too
    // wide once its stride is rounded up.
    int32_t width, height;
  } cases[] = {{-4, 10}, {10, -4}, {0, 10}, {INT32_MAX, 2}, {70000, 70000}};
  for (const Case& c : cases) {
    // Both start with real storage, so a refused size must drop the old pixels and dimensions
    // rather than keep them.
    GFX_MemBitmap memory(8, 8);
    GFX_SysBitmap system(8, 8);
    memory.SetSize(c.width, c.height);
    system.SetSize(c.width, c.height);
    EXPECT_EQ(memory.Width(), 0) << c.width << "x" << c.height;
    EXPECT_EQ(memory.Height(), 0);
    EXPECT_EQ(memory.PixelData(), nullptr);
    EXPECT_EQ(system.Width(), 0);
    EXPECT_EQ(system.Height(), 0);
    EXPECT_EQ(system.PixelData(), nullptr);
  }
}
