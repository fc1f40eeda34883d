// Guards the remembered editor scale: GuiScale.ini handling and the resize arithmetic.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <filesystem>
#include <limits>

#include "core/TruncateToInt.h"
#include "support/TempFolder.h"
#include "gui/GuiScaleFile.h"
#include "gui/ResizeLayout.h"

namespace {

// Both names pass SafeComponent unchanged, as the first row of GuiScaleFileNames checks, so
// IniPath() can join them raw and still match Path().
const char kMaker[] = "Plumvane";
const char kEffect[] = "Plumvane's QUEN Marzel Controller v1.0.0";

class GuiScaleFileTest : public ::testing::Test {
 protected:
  GuiScaleFile Located() {
    GuiScaleFile file;
    file.SetLocation(folder_.Path(), kMaker, kEffect);
    return file;
  }
  std::string IniPath() const { return folder_.Path() + "/" + kMaker + "/" + kEffect + "/GuiScale.ini"; }
  // The folders a first write would make, for tests that place a file there first.
  void MakeFolder() const { std::filesystem::create_directories(folder_.Path() + "/" + kMaker + "/" + kEffect); }

  // gtest builds a new fixture for each test, so tests share no folder object, while every
  // Located() call within one test points at the same GuiScale.ini.
  TempFolder folder_;
};

TEST_F(GuiScaleFileTest, FirstRunCreatesFoldersAndWritesOne) {
  GuiScaleFile file = Located();
  EXPECT_EQ(file.Path(), IniPath());
  EXPECT_DOUBLE_EQ(file.ReadOrReset(), 1.0);
  EXPECT_EQ(ReadBytes(IniPath()), "[gui]\nguiscale=1\n");
}

TEST_F(GuiScaleFileTest, StoredValuesAreLimitedAndUnusableOnesResetToOne) {
  // A positive number outside 0.5 to 4 is limited only in the returned value: 0.01 reads as 0.5
  // and the file keeps 0.01. Zero, negative, non-finite, non-numeric and empty values return 1 and
  // are replaced by 1 in the file.
  struct {
    const char* stored;
    double scale;
    const char* afterwards;  // file content after ReadOrReset
  } cases[] = {
      {"1.5", 1.5, "1.5"},   {"2", 2.0, "2"},     {"0.01", 0.5, "0.01"}, {"1e9", 4.0, "1e9"},
      {"0", 1.0, "1"},       {"-2", 1.0, "1"},    {"nan", 1.0, "1"},      {"inf", 1.0, "1"},
      {"abc", 1.0, "1"},     {"", 1.0, "1"},
  };
  for (const auto& row : cases) {
    GuiScaleFile file = Located();
    // The folders must exist before WriteBytes, because here the file is placed ahead of
    // ReadOrReset. Later rows find them already made, which create_directories accepts.
    MakeFolder();
    WriteBytes(IniPath(), std::string("[gui]\nguiscale=") + row.stored + "\n");
    EXPECT_DOUBLE_EQ(file.ReadOrReset(), row.scale) << row.stored;
    EXPECT_EQ(ReadBytes(IniPath()), std::string("[gui]\nguiscale=") + row.afterwards + "\n") << row.stored;
  }
}

TEST_F(GuiScaleFileTest, CrLfFileIsReadAsItsValue) {
  GuiScaleFile file = Located();
  MakeFolder();
  WriteBytes(IniPath(), "[gui]\r\nguiscale=2\r\n");
  // If the carriage return made the value unusable, this would return 1 and the file would be
  // rewritten.
  EXPECT_DOUBLE_EQ(file.ReadOrReset(), 2.0);
  EXPECT_EQ(ReadBytes(IniPath()), "[gui]\r\nguiscale=2\r\n");  // a read rewrites nothing
}

TEST_F(GuiScaleFileTest, WritesSixSignificantDigitsAndInstancesShareTheFile) {
  GuiScaleFile first = Located();
  GuiScaleFile second = Located();
  first.Write(0.8333333);
  EXPECT_EQ(ReadBytes(IniPath()), "[gui]\nguiscale=0.833333\n");
  second.Write(2.0);
  // The object that wrote 0.833333 must now see 2, so Read has to go by the file and not by a
  // value remembered from its own Write.
  EXPECT_DOUBLE_EQ(first.Read(), 2.0);
}

TEST_F(GuiScaleFileTest, NoUsableFolderMeansScaleOneAndNoFile) {
  GuiScaleFile nowhere;
  nowhere.SetLocation("", kMaker, kEffect);
  EXPECT_EQ(nowhere.Path(), "");
  EXPECT_DOUBLE_EQ(nowhere.ReadOrReset(), 1.0);

  // A file where the application-data folder should be: folders cannot be created.
  WriteBytes(folder_.File("blocked"), "x");
  GuiScaleFile blocked;
  blocked.SetLocation(folder_.File("blocked"), kMaker, kEffect);
  EXPECT_DOUBLE_EQ(blocked.ReadOrReset(), 1.0);
  EXPECT_EQ(ReadBytes(folder_.File("blocked")), "x");
}

TEST(GuiScaleFileNames, ComponentsStayOneFolderEach) {
  // Separators, colons and line breaks each become one underscore. A name that is empty or
  // consists of one or two dots would not name a folder of its own, so it becomes "_", while "..x"
  // is an ordinary name and stays.
  struct {
    const char* name;
    const char* safe;
  } cases[] = {{kEffect, kEffect}, {"a/b\\c:d", "a_b_c_d"}, {"..", "_"}, {".", "_"}, {"", "_"},
               {"line\nbreak", "line_break"}, {"..x", "..x"}};
  for (const auto& row : cases) EXPECT_EQ(GuiScaleFile::SafeComponent(row.name), row.safe);
}

TEST(ResizeLayoutMath, DragScaleFollowsDiagonalAndStaysPositive) {
  // With the caller's range this wide, the 0.5 and 4.0 in the rows can only come from DragScale's
  // own limits.
  const double kNoMinimum = 0.0, kHugeMaximum = 1e9;
  // Between the limits the scale is (x + y) / (width + height): 615 + 727 = 1342 over 410 + 485 =
  // 895. A size of zero has no ratio and gives 1.
  struct {
    int x, y;
    double width, height, scale;
  } cases[] = {
      {820, 970, 410, 485, 2.0},  {410, 485, 410, 485, 1.0}, {615, 727, 410, 485, 1342.0 / 895.0},
      {0, 0, 410, 485, 0.5},      {-500, -9, 410, 485, 0.5}, {100000, 100000, 410, 485, 4.0},
      {10, 10, 0, 0, 1.0},
  };
  for (const auto& row : cases) {
    EXPECT_DOUBLE_EQ(ResizeLayout::DragScale(row.x, row.y, row.width, row.height, kNoMinimum, kHugeMaximum), row.scale)
        << row.x << "," << row.y;
  }
  EXPECT_DOUBLE_EQ(ResizeLayout::DragScale(820, 970, 410, 485, 0.5, 1.5), 1.5);  // options still apply
}

TEST(ResizeLayoutMath, RoundingAndTruncationNeverOverflow) {
  EXPECT_EQ(ResizeLayout::RoundHalfAway(2.5), 3);
  EXPECT_EQ(ResizeLayout::RoundHalfAway(-2.5), -3);
  EXPECT_EQ(ResizeLayout::RoundHalfAway(2.49), 2);
  EXPECT_EQ(TruncateToInt(-1.9), -1);
  // Converting an out-of-range double to int is undefined in C++, so TruncateToInt must saturate,
  // and it maps NaN to 0.
  EXPECT_EQ(TruncateToInt(1e20), INT_MAX);
  EXPECT_EQ(TruncateToInt(-1e20), INT_MIN);
  EXPECT_EQ(TruncateToInt(std::nan("")), 0);
  EXPECT_DOUBLE_EQ(ResizeLayout::LimitUnscaledSide(1e6, 0, 1e12), ResizeLayout::kMaximumUnscaledSide);
  EXPECT_DOUBLE_EQ(ResizeLayout::LimitUnscaledSide(0, 0, 1e12), ResizeLayout::kMinimumUnscaledSide);
  EXPECT_DOUBLE_EQ(ResizeLayout::LimitUnscaledSide(500, 0, 1e12), 500.0);
}

TEST(ResizeLayoutMath, ScaledRectanglesAndSquareGrip) {
  // Each edge is scaled and truncated by itself: 469 * 1.5 = 703.5 gives 703, and 485 * 1.5 =
  // 727.5 gives 727.
  EXPECT_EQ(ResizeLayout::ScaleRect(IDesignBounds{394, 469, 410, 485}, 1.5), (IBounds{591, 703, 615, 727}));
  EXPECT_EQ(ResizeLayout::ScaleRect(IDesignBounds{10, 10, 101, 33}, 0.8333333), (IBounds{8, 8, 84, 27}));
  // The side is the shorter of width and height but at least 16, measured back from the
  // bottom-right corner. A grip from 5 to 15 is 10 wide, so its left edge becomes 15 - 16 = -1;
  // the result may be negative.
  struct {
    IBounds grip, square;
  } cases[] = {
      {{0, 0, 24, 24}, {0, 0, 24, 24}},
      {{0, 0, 30, 20}, {10, 0, 30, 20}},     // wider: keeps its bottom-right corner
      {{5, 5, 15, 15}, {-1, -1, 15, 15}},    // too small: a 16-pixel square
      {{100, 100, 100, 140}, {84, 124, 100, 140}},
  };
  for (const auto& row : cases) EXPECT_EQ(ResizeLayout::SquareGrip(row.grip, 16), row.square);
}

TEST(ResizeLayoutMath, MoveInLayoutKeepsPixelAndDesignSizes) {
  IBounds pixels{394, 469, 410, 485};
  IDesignBounds layout{394, 469, 410, 485};
  // The new corner is in design units: 615 / 1.5 - 16 = 394, which is pixel 591. The pixel
  // rectangle stays 16 pixels wide (591 to 607) and the layout rectangle 16 units wide, so neither
  // size is rescaled.
  ResizeLayout::MoveInLayout(pixels, layout, 615 / 1.5 - 16, 727 / 1.5 - 16, 1.5);
  EXPECT_EQ(pixels, (IBounds{591, 703, 607, 719}));
  EXPECT_DOUBLE_EQ(layout.left, 394.0);
  // 727 / 1.5 has no exact binary form and 16 is taken off before the call, so the bottom edge is
  // compared with a tolerance.
  EXPECT_NEAR(layout.bottom, 727 / 1.5, 1e-12);
  EXPECT_DOUBLE_EQ(layout.Width(), 16.0);
}

}  // namespace
