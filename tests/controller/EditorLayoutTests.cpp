// Guards the generated layout: row positions, column wrapping and the measured widths.
#include <gtest/gtest.h>

#include "gui/GuiTestDoubles.h"
#include "controller/EditorLayout.h"
#include "controller/QuenMarzelController.h"
#include "gui/LineBreakControl.h"
#include "gui/VOZSliderControl.h"
#include "support/FakeHost.h"

namespace {

class EditorLayoutTest : public ::testing::Test {
 protected:
  void SetUp() override { host_.Load(); }
  void TearDown() override { host_.Close(); }

  // Lays the plug-in's parameters out in a fresh editor with the given row height.
  void Place(int rowHeight) {
    EditorLayoutSizes sizes;
    sizes.rowHeight = rowHeight;
    sizes.nameWidth = 100;
    sizes.valueWidth = 80;
    EditorLayout::PlaceControls(&editor_, host_.Controller(), EditorLayout::EditorTextStyle(), sizes);
  }
  IBounds RowOf(int param) { return editor_.GetControl(param)->Bounds(); }

  FakeHost host_;
  TestEditor editor_;
};

TEST_F(EditorLayoutTest, RowsOf15PixelsFillTheFirstColumn) {
  // The device table ends at index 32; the plug-in's 25 unconfigured records after it wrap.
  ASSERT_EQ(host_.Controller()->NumParams(), 58);
  Place(15);
  ASSERT_EQ(editor_.NumControls(), 58);
  struct Row {
    int param;
    IBounds bounds;
  };
  const Row rows[] = {
      {0, {10, 22, 430, 37}},    // MIDI Channel
      {1, {10, 37, 430, 52}},    // the spacer after it is a full row high...
      {2, {10, 47, 430, 62}},    // ...but moves the next row by 10 only
      {32, {10, 462, 430, 477}},  // Step Filter Number
      {33, {10, 477, 430, 492}},  // the first entry after the table crosses the wrap line
      {34, {440, 2, 860, 17}},    // and the rest continue in a second column, 10 apart
      {35, {440, 12, 860, 27}},
      {57, {440, 232, 860, 247}},
  };
  for (const Row& r : rows) EXPECT_EQ(RowOf(r.param), r.bounds) << r.param;
  EXPECT_NE(dynamic_cast<VOZSliderControl*>(editor_.GetControl(0)), nullptr);
  EXPECT_NE(dynamic_cast<LineBreakControl*>(editor_.GetControl(1)), nullptr);
  EXPECT_NE(dynamic_cast<LineBreakControl*>(editor_.GetControl(40)), nullptr);
  // The last separator of the first column: record 33's line at y 482.
  const auto* last = dynamic_cast<LineBreakControl*>(editor_.GetControl(33));
  ASSERT_NE(last, nullptr);
  EXPECT_EQ((last->LineBounds().top + last->LineBounds().bottom) / 2, 482);
}

TEST_F(EditorLayoutTest, RowsOf16PixelsWrapBeforeTheLastTableEntry) {
  Place(16);
  EXPECT_EQ(RowOf(31).bottom, 486);  // Step Filter Speed ends the first column
  EXPECT_EQ(RowOf(32), (IBounds{440, 2, 860, 18}));
}

TEST_F(EditorLayoutTest, MeasuredSizesComeFromNamesAndListLabels) {
  SizedFont font;
  font.defaultWidth = 40;
  font.height = 17;
  font.widths["Step Filter Number"] = 130;
  ITextStyle style = EditorLayout::EditorTextStyle();
  style.font = &font;
  struct Case {
    int widestLabel;
    int expectedValueWidth;
  };
  for (Case c : {Case{100, 120}, Case{160, 160}, Case{30, 90}}) {  // other labels are 40 wide
    font.widths["Wave Shaping"] = c.widestLabel;
    EditorLayoutSizes sizes = EditorLayout::Measure(&editor_, host_.Controller(), style);
    EXPECT_EQ(sizes.valueWidth, c.expectedValueWidth) << c.widestLabel;
    EXPECT_EQ(sizes.nameWidth, 130);
    EXPECT_EQ(sizes.rowHeight, 17);
  }
}

}  // namespace
