// Guards the control base and the program controls: value bookkeeping, dirty flags, the
// slider's areas, pointer and wheel rules, the separator line and the menu button.
#include <gtest/gtest.h>

#include "EditorFixture.h"
#include "GuiTestDoubles.h"
#include "core/IEffectParam.h"
#include "gui/FontCache.h"
#include "gui/IBasicMainMenu.h"
#include "gui/LineBreakControl.h"

namespace {

class ControlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host_.Load();
    plugin_ = host_.Controller();
  }
  void TearDown() override { host_.Close(); }

  VOZSliderControl* Slider(int param, IBounds bounds = IBounds{10, 22, 430, 37}) {
    return new VOZSliderControl(plugin_, bounds, param, ITextStyle(), 100, 80);
  }

  FakeHost host_;
  QuenMarzelController* plugin_ = nullptr;
};

TEST_F(ControlTest, ValuesFromThePluginSetTheDefaultAndMarkOnlyChanges) {
  RecordingControl control("c", IBounds{0, 0, 10, 10}, nullptr, 6, plugin_);
  control.MarkDrawn();
  control.TakeValueFromPlugin(0.3);
  EXPECT_EQ(control.Value(), 0.3);
  EXPECT_EQ(control.DefaultValue(), 0.3);
  EXPECT_FALSE(control.IsDirty());
  control.TakeValueFromPlugin(0.3);
  EXPECT_FALSE(control.IsDirty());
  control.TakeValueFromPlugin(0.4);
  EXPECT_TRUE(control.IsDirty());
  EXPECT_TRUE(control.IsRedrawPending());
  EXPECT_TRUE(host_.Midi().empty());

  control.TakeValueFromUser(0.9);  // the user moves it; a double click restores the default
  control.OnDoubleClick(0, 0, IMouseFlags());
  EXPECT_EQ(control.Value(), 0.3);
  EXPECT_EQ(host_.MidiBytes().back(), (std::array<std::uint8_t, 3>{0xB0, 14, 38}));
}

TEST_F(ControlTest, ClampingAndTheTwoDrawPassesOfAChange) {
  RecordingControl control("c", IBounds{0, 0, 10, 10}, nullptr);
  control.SetValue(1.7);
  control.MarkChanged(false);
  EXPECT_EQ(control.Value(), 1.0);
  control.SetValue(-0.2);
  control.MarkChanged(false);
  EXPECT_EQ(control.Value(), 0.0);
  control.OnDoubleClick(0, 0, IMouseFlags());  // no default known: nothing
  EXPECT_EQ(control.Value(), 0.0);

  control.MarkDrawn();
  control.TakeValueFromUser(0.5);
  int passes = 0;
  for (int i = 0; i < 4; ++i) {
    if (!control.NeedsDrawing()) continue;
    control.MarkDrawn();
    ++passes;
  }
  EXPECT_EQ(passes, 2);

  RecordingControl none("n", IBounds{0, 0, 0, 0}, nullptr);
  EXPECT_FALSE(none.ContainsPoint(0, 0));
}

TEST_F(ControlTest, SliderAreasHandleAndPresses) {
  std::unique_ptr<VOZSliderControl> slider(Slider(6));
  EXPECT_TRUE(SameBounds(slider->NameArea(), IBounds{10, 22, 110, 37}));
  EXPECT_TRUE(SameBounds(slider->Track(), IBounds{112, 22, 348, 37}));
  EXPECT_TRUE(SameBounds(slider->ValueArea(), IBounds{350, 22, 430, 37}));
  EXPECT_TRUE(SameBounds(slider->EntryArea(), IBounds{350, 22, 421, 37}));
  EXPECT_EQ(slider->HandleLeft(), 112);
  slider->SetValue(1.0);
  EXPECT_EQ(slider->HandleLeft(), 339);

  struct Press {
    int x;
    double expected;
  };
  for (Press p : {Press{346, 1.0}, Press{230, 0.5}, Press{114, 0.0}}) {
    slider->SetValue(0.0);
    slider->OnPress(p.x, 30, IMouseFlags());
    EXPECT_FLOAT_EQ(static_cast<float>(slider->Value()), static_cast<float>(p.expected)) << p.x;
  }

  slider->ApplyScale(0.75);  // handle drawn 5 wide, nothing counts as a grab
  slider->SetValue(0.0);
  IBounds track = slider->Track();
  slider->OnPress(track.left + 2, 20, IMouseFlags());
  EXPECT_EQ(slider->Value(), 0.0);  // the pointer's own position: (x - left - 2) / ... = 0
  slider->ApplyScale(1.5);
  EXPECT_TRUE(SameBounds(slider->Track(), IBounds{168, 33, 522, 55}));
}

TEST_F(ControlTest, WheelStepsByKindStepAndModifiers) {
  while (plugin_->NumParams() < 42) plugin_->AppendParam();  // records for test definitions
  IEffectParam* stepped = plugin_->GetParam(40);
  stepped->DefineContinuous("stepped", "", "", 50.0, 0.0, 100.0, 4.0, 1.0);
  IEffectParam* toggle = plugin_->GetParam(41);
  toggle->DefineSwitch("toggle", false, "", "");
  struct Case {
    int param;
    int notches;
    bool control, shift;
    double plainBefore, plainAfter;
  };
  const Case cases[] = {
      {6, 1, false, false, 10, 11},   {6, 1, true, false, 10, 15},  {6, 1, true, true, 10, 11},
      {6, -1, false, false, 10, 9},   {6, 400, false, false, 10, 127},
      {40, 1, true, true, 50, 52},    {40, -1, false, false, 50, 46},
      {41, 1, false, false, 0, 1},    {41, 0, false, false, 1, 0},  {41, -3, false, false, 1, 0},
  };
  for (const Case& c : cases) {
    std::unique_ptr<VOZSliderControl> slider(Slider(c.param));
    IEffectParam* param = plugin_->GetParam(c.param);
    param->SetValue(c.plainBefore);
    IMouseFlags flags;
    flags.control = c.control;
    flags.shift = c.shift;
    slider->OnWheel(200, 30, flags, c.notches);
    EXPECT_DOUBLE_EQ(param->Value(), c.plainAfter) << c.param << " " << c.notches;
  }
  std::unique_ptr<VOZSliderControl> slider(Slider(6));
  plugin_->GetParam(6)->SetValue(10);
  slider->OnWheel(50, 30, IMouseFlags(), 1);  // over the name: no effect
  EXPECT_EQ(plugin_->GetParam(6)->Value(), 10);
}

TEST_F(ControlTest, SeparatorLineSitsAboveItsRowAndEndsAtAThirdOfTheEdge) {
  TestEditor editor;
  LineBreakControl line(nullptr, IBounds{10, 47, 430, 62}, 1);
  EXPECT_TRUE(SameBounds(line.LineBounds(), IBounds{10, 42, 430, 62}));
  editor.FillBounds(kOpaqueWhite, IBounds{0, 0, 410, 485}, nullptr);
  line.Paint(&editor);
  EXPECT_EQ(editor.Pixel(10, 52), 0x000000u);
  EXPECT_EQ(editor.Pixel(116, 52), 0x000000u);
  EXPECT_EQ(editor.Pixel(117, 52), 0xFFFFFFu);
  EXPECT_EQ(editor.Pixel(50, 51), 0xFFFFFFu);
}

// The caption is measured in the scaled style, so its width is already in editor pixels
// and only the caption's corner and height scale with the editor.
TEST_F(ControlTest, MenuButtonBoundsFollowItsMeasuredCaption) {
  const struct {
    double scale;
    int32_t size;  // the caption size at that scale
    int width;     // the caption measured at that size
    IBounds expected;
  } cases[] = {{1.0, 16, 70, IBounds{3, 0, 73, 20}},
               {2.0, 32, 140, IBounds{6, 0, 146, 40}},
               {1.5, 24, 105, IBounds{4, 0, 109, 30}},
               {0.75, 12, 52, IBounds{2, 0, 54, 15}}};
  for (const auto& c : cases) {
    auto* font = new SizedFont();
    font->defaultWidth = c.width;
    // The caption's style resolves through the font cache: a sized font stands in for it.
    FontCache::Instance().Insert(c.size, 0, kStyleBold, "Georgia", font);
    TestEditor editor;
    IBasicMainMenu button(plugin_, {});
    button.ApplyScale(c.scale);
    button.Paint(&editor);
    const IBounds b = button.Bounds();
    EXPECT_TRUE(SameBounds(b, c.expected))
        << "scale " << c.scale << ": " << b.left << "," << b.top << "," << b.right << "," << b.bottom;
    EXPECT_TRUE(SameBounds(button.TargetBounds(), IBounds{3, 0, 93, 20}));
    EXPECT_EQ(font->drawn, std::vector<std::string>{"Main Menu"});
    FontCache::Instance().Remove(font);
  }
}

}  // namespace

namespace {

class PromptTest : public EditorFixture {};

// The base right-click prompt: a 40 x 16 entry box centred on a numeric control, the list
// popup at the control's own bounds for a list parameter.
TEST_F(PromptTest, RightClickPromptsInTheRectangleOfItsKind) {
  auto* numeric = new RecordingControl("numeric", IBounds{10, 22, 430, 37}, nullptr, 6, host_.Controller());
  numeric->EnablePrompt();
  Editor()->AttachControl(numeric);
  OpenEditor();
  Click(100, 30, WM_RBUTTONDOWN, WM_RBUTTONUP, MK_RBUTTON);
  HWND box = Editor()->EntryBox();
  ASSERT_NE(box, nullptr);
  RECT r;
  GetWindowRect(box, &r);
  POINT origin = {0, 0};
  ClientToScreen(window_, &origin);
  EXPECT_EQ(r.left - origin.x, 200);
  EXPECT_EQ(r.top - origin.y, 21);
  EXPECT_EQ(r.right - origin.x, 240);
  EXPECT_EQ(r.bottom - origin.y, 37);
  Editor()->CancelTextEntry();
  Tick();

  auto* listed = new RecordingControl("list", IBounds{10, 100, 430, 115}, nullptr, 4, host_.Controller());
  listed->EnablePrompt();
  Editor()->AttachControl(listed);
  Click(100, 105, WM_RBUTTONDOWN, WM_RBUTTONUP, MK_RBUTTON);
  POINT corner = {10, 115};
  ClientToScreen(window_, &corner);
  EXPECT_EQ(QmcLayerLastPopupPosition().x, corner.x);
  EXPECT_EQ(QmcLayerLastPopupPosition().y, corner.y);
}

}  // namespace
