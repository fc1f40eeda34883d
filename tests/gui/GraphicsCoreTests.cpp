// Guards the editor core: hit test and routing, the draw pass, the dirty test, measuring and
// the values handed between plug-in and controls.
#include <gtest/gtest.h>

#include <memory>

#include "gui/GuiTestDoubles.h"
#include "controller/QuenMarzelController.h"
#include "core/IEffectParam.h"
#include "gui/VOZSliderControl.h"
#include "support/FakeHost.h"

namespace {

using Log = std::vector<std::string>;

TEST(GraphicsCore, LaterOfOverlappingControlsTakesEventsAndBothRepaintInOrder) {
  TestEditor editor;
  Log log;
  editor.AttachControl(std::make_unique<RecordingControl>("back", IBounds{0, 0, 100, 100}, &log));
  editor.AttachControl(std::make_unique<RecordingControl>("a", IBounds{10, 10, 50, 50}, &log));
  editor.AttachControl(std::make_unique<RecordingControl>("b", IBounds{40, 40, 80, 80}, &log));
  auto* hidden = new RecordingControl("hidden", IBounds{40, 40, 80, 80}, &log);
  hidden->SetHidden(true);
  editor.AttachControl(std::unique_ptr<IControl>(hidden));
  editor.AttachControl(std::make_unique<RecordingControl>("zero", IBounds{0, 0, 0, 0}, &log));

  IMouseFlags left;
  left.left = true;
  editor.HandleMouseDown(45, 45, left);
  editor.HandleMouseUp(45, 45, IMouseFlags());
  EXPECT_EQ(log, (Log{"b press", "b release"}));

  log.clear();
  editor.DrawDirtyControls(IBounds{40, 40, 50, 50});
  EXPECT_EQ(log, (Log{"back paint", "a paint", "b paint"}));  // hidden and zero-size never paint
  log.clear();
  editor.DrawDirtyControls(IBounds{20, 60, 40, 70});  // its right edge touches b's left edge
  EXPECT_EQ(log, (Log{"back paint", "b paint"}));
  EXPECT_EQ(editor.presented.size(), 2u);
}

// Reordering used to overwrite a slot: moving one control twice left it in the list twice
// (deleted twice) and lost the other. A move is a swap now; the list keeps each control once,
// which the editor's destructor also shows under ASan.
TEST(GraphicsCore, MovingAControlSwapsItWithTheOneInItsPlace) {
  TestEditor editor;
  IControl* a = editor.AttachControl(std::make_unique<RecordingControl>("a", IBounds{0, 0, 10, 10}, nullptr));
  IControl* b = editor.AttachControl(std::make_unique<RecordingControl>("b", IBounds{0, 0, 10, 10}, nullptr));
  IControl* c = editor.AttachControl(std::make_unique<RecordingControl>("c", IBounds{0, 0, 10, 10}, nullptr));
  auto order = [&editor]() {
    std::vector<IControl*> controls;
    for (int i = 0; i < editor.NumControls(); ++i) controls.push_back(editor.GetControl(i));
    return controls;
  };

  EXPECT_TRUE(editor.MoveControlTo(2, a));
  EXPECT_EQ(order(), (std::vector<IControl*>{c, b, a}));
  EXPECT_TRUE(editor.MoveControlTo(0, a));  // the same control again: no true permutation
  EXPECT_EQ(order(), (std::vector<IControl*>{a, b, c}));
  EXPECT_TRUE(editor.MoveControlTo(1, b));  // already there
  EXPECT_EQ(order(), (std::vector<IControl*>{a, b, c}));

  RecordingControl foreign("foreign", IBounds{0, 0, 10, 10}, nullptr);
  EXPECT_FALSE(editor.MoveControlTo(0, &foreign));  // not the editor's: never adopted
  EXPECT_FALSE(editor.MoveControlTo(3, b));
  EXPECT_FALSE(editor.MoveControlTo(-1, b));
  EXPECT_FALSE(editor.MoveControlTo(0, nullptr));
  EXPECT_EQ(order(), (std::vector<IControl*>{a, b, c}));
}

TEST(GraphicsCore, CaptureDragAndKeysFollowTheRules) {
  TestEditor editor;
  Log log;
  editor.AttachControl(std::make_unique<RecordingControl>("back", IBounds{0, 0, 100, 100}, &log));
  editor.AttachControl(std::make_unique<RecordingControl>("c", IBounds{10, 10, 50, 50}, &log));
  IMouseFlags none;

  editor.HandleMouseDown(200, 200, none);  // outside everything: nothing captured
  EXPECT_EQ(editor.CapturedIndex(), -1);
  editor.HandleMouseUp(20, 20, none);  // released over a control: it hears the release
  EXPECT_EQ(log, (Log{"c release"}));

  log.clear();
  editor.HandleMouseDown(20, 20, none);
  editor.HandleMouseDrag(20, 20, none);  // unchanged position: only the notification
  editor.HandleMouseDrag(25, 18, none);
  editor.HandleMouseDrag(500, 500, none);  // the captured control follows outside its bounds
  EXPECT_EQ(log, (Log{"c press", "c note-drag", "c note-drag", "c drag 5,-2", "c note-drag", "c drag 475,482"}));
  editor.HandleMouseUp(500, 500, none);

  log.clear();
  EXPECT_FALSE(editor.HandleKeyDown(90, 90, kKeySpace));  // over the background panel
  EXPECT_TRUE(editor.HandleKeyDown(20, 20, kKeySpace));
  EXPECT_EQ(log, (Log{"c key"}));
}

TEST(GraphicsCore, MeasuringPlacesTextByAlignment) {
  TestEditor editor;
  SizedFont font;
  font.defaultWidth = 41;
  ITextStyle style;
  style.font = &font;
  IBounds r{0, 0, 0, 0};
  EXPECT_TRUE(editor.MeasureTextBounds(style, "", r));
  EXPECT_EQ(r, (IBounds{0, 0, 0, 0}));
  EXPECT_TRUE(editor.MeasureTextBounds(style, "centred", r));
  EXPECT_EQ(r, (IBounds{-20, 0, 21, 15}));
  style.alignment = kAlignRight;
  r = IBounds{10, 5, 100, 30};
  editor.MeasureTextBounds(style, "right", r);
  EXPECT_EQ(r, (IBounds{59, 5, 100, 20}));
  style.alignment = kAlignLeft;
  r = IBounds{10, 5, 100, 30};
  editor.MeasureTextBounds(style, "left", r);
  EXPECT_EQ(r, (IBounds{10, 5, 51, 20}));
}

TEST(GraphicsCore, FormatsValuesForTheEntryBox) {
  struct Case {
    double step;
    double value;
    bool negate;
    const char* expected;
  };
  const Case cases[] = {{0.01, 0.5, false, "0.50"}, {1.0, 3.9, false, "3"}, {1.0, 3.0, true, "-3"},
                        {1.0, -3.9, false, "-3"}};
  for (const Case& c : cases) {
    IEffectParam param;
    param.DefineContinuous("p", "", "", 0.0, -10.0, 10.0, c.step, 1.0);
    param.SetValue(c.value);
    param.SetNegateDisplay(c.negate);
    EXPECT_EQ(IGraphics::FormatValueForEntry(param), c.expected);
  }
}

TEST(GraphicsCore, PlainValuesAreClampedAndNormalisedForTheControls) {
  FakeHost host;
  host.Load();
  IGraphics* editor = host.Controller()->Editor();
  VOZSliderControl* drive = nullptr;
  for (int i = 0; i < editor->NumControls(); ++i)
    if (auto* s = dynamic_cast<VOZSliderControl*>(editor->GetControl(i)))
      if (s->ParamIndex() == 6) drive = s;
  ASSERT_NE(drive, nullptr);
  editor->ShowParameterValue(6, 500.0, false);
  EXPECT_EQ(drive->Value(), 1.0);
  editor->ShowParameterValue(6, 63.5, false);
  EXPECT_DOUBLE_EQ(drive->Value(), 0.5);
  editor->ShowParameterValue(999, 1.0, false);  // no such parameter: nothing happens
  editor->ShowParameterValue(-1, 1.0, true);
  host.Close();
}

TEST(GraphicsCore, DirtyRectangleFollowsTheGuiScale) {
  FakeHost host;
  host.Load();
  ScaleOnlyResize resize;
  resize.scale = 1.5;
  host.Controller()->SetEditorResize(&resize);
  TestEditor editor(host.Controller());
  editor.AttachControl(std::make_unique<RecordingControl>("c", IBounds{10, 22, 430, 37}, nullptr));
  IBounds dirty{0, 0, 0, 0};
  EXPECT_TRUE(editor.CollectDirtyBounds(dirty));
  EXPECT_EQ(dirty, (IBounds{15, 33, 645, 56}));
  editor.GetControl(0)->MarkDrawn();
  dirty = IBounds{0, 0, 0, 0};
  EXPECT_FALSE(editor.CollectDirtyBounds(dirty));
  host.Controller()->SetEditorResize(nullptr);
  host.Close();
}

}  // namespace

namespace {

// Controls that cannot be seen never get painted; they must not keep the timer repainting.
TEST(GraphicsCore, UnseenDirtyControlsDoNotKeepAskingForPaint) {
  TestEditor editor;
  std::vector<std::string> log;
  editor.AttachControl(std::make_unique<RecordingControl>("outside", IBounds{440, 2, 860, 17}, &log));
  auto* hidden = new RecordingControl("hidden", IBounds{0, 485, 410, 485}, &log);
  hidden->SetHidden(true);
  editor.AttachControl(std::unique_ptr<IControl>(hidden));
  auto* seen = new RecordingControl("seen", IBounds{10, 22, 430, 37}, &log);
  editor.AttachControl(std::unique_ptr<IControl>(seen));
  IBounds dirty{0, 0, 0, 0};
  ASSERT_TRUE(editor.CollectDirtyBounds(dirty));
  EXPECT_EQ(dirty, (IBounds{10, 22, 430, 37}));
  editor.DrawDirtyControls(dirty);
  dirty = IBounds{0, 0, 0, 0};
  EXPECT_FALSE(editor.CollectDirtyBounds(dirty));
  EXPECT_EQ(log, std::vector<std::string>{"seen paint"});
}

}  // namespace
