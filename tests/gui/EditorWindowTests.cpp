// Guards the open editor as a host and a user meet it: painting, sliders, popups, text entry,
// the main menu, keys and wheel, and the calls a careless host makes.
#include <array>
#include <cstring>

#include "controller/ControllerMenu.h"
#include "gui/EditorFixture.h"
#include "gui/EditorTimerPace.h"
#include "core/IEffectParam.h"
#include "gui/IBasicMainMenu.h"

namespace {

using Bytes = std::vector<std::array<std::uint8_t, 3>>;
constexpr int kDrive = 6;        // Int 0..127, CC 14
constexpr int kFilterMode = 4;   // LP / BP / HP, CC 29
constexpr int kChannel = 0;      // MIDI Channel, no CC

class EditorWindow : public EditorFixture {};

TEST_F(EditorWindow, OpensInsideTheHostAndPaintsRowsAndMenuCaption) {
  HWND window = OpenEditor();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(GetParent(window), frame_);
  EXPECT_TRUE(QmcLayerIsClassRegistered("IEffectWndClass"));
  RECT r;
  GetWindowRect(window, &r);
  EXPECT_EQ(r.right - r.left, 410);
  EXPECT_EQ(r.bottom - r.top, 485);

  // Rows: the first starts below the menu button; a spacer row advances by 10.
  VOZSliderControl* channel = SliderOf(kChannel);
  VOZSliderControl* bypass = SliderOf(2);
  ASSERT_NE(channel, nullptr);
  ASSERT_NE(bypass, nullptr);
  int rowHeight = channel->Bounds().bottom - channel->Bounds().top;
  EXPECT_GT(rowHeight, 0);
  EXPECT_EQ(channel->Bounds().top, 22);
  EXPECT_EQ(channel->Bounds().left, 10);
  EXPECT_EQ(channel->Bounds().right, 430);
  EXPECT_EQ(bypass->Bounds().top, 22 + rowHeight + 10);

  // What the window shows: white background, the black track line and handle of a row,
  // ink in the name area and in the menu caption at the top left.
  EXPECT_EQ(PixelAt(300, 10), 0xFFFFFFu);
  VOZSliderControl* drive = SliderOf(kDrive);
  const IBounds& track = drive->Track();
  int trackY = static_cast<int>(static_cast<float>(track.top + track.bottom) * 0.5f);
  EXPECT_EQ(PixelAt(track.left + 50, trackY), 0x000000u);
  EXPECT_EQ(PixelAt(track.left + 5, drive->Bounds().top + 5), 0x000000u);  // handle at value 0
  auto hasInk = [&](const IBounds& area) {
    for (int y = area.top; y < area.bottom; ++y)
      for (int x = area.left; x < area.right; ++x)
        if ((PixelAt(x, y) & 0xFF) < 0x80) return true;
    return false;
  };
  EXPECT_TRUE(hasInk(drive->NameArea()));
  EXPECT_TRUE(hasInk(drive->ValueArea()));
  EXPECT_TRUE(hasInk(IBounds{3, 0, 93, 20}));
  EXPECT_FALSE(hasInk(IBounds{100, 0, 400, 20}));
}

TEST_F(EditorWindow, DraggingASliderSendsTheCcFramedByAnEditGesture) {
  OpenEditor();
  VOZSliderControl* drive = SliderOf(kDrive);
  const IBounds& track = drive->Track();
  int y = (drive->Bounds().top + drive->Bounds().bottom) / 2;

  // Pressing on the handle keeps the value; the first movement takes the value to the pointer.
  QmcLayerSendMouse(window_, WM_LBUTTONDOWN, track.left + 3, y, MK_LBUTTON);
  QmcLayerSendMouse(window_, WM_MOUSEMOVE, track.right + 40, y, MK_LBUTTON);  // past the end: kept
  QmcLayerSendMouse(window_, WM_MOUSEMOVE, track.right - 1, y, MK_LBUTTON);
  QmcLayerSendMouse(window_, WM_MOUSEMOVE, 30000, -30000, MK_LBUTTON);  // far outside: kept
  QmcLayerSendMouse(window_, WM_LBUTTONUP, track.right - 1, y, 0);
  EXPECT_EQ(Sent(), (Bytes{{0xB0, 14, 0}, {0xB0, 14, 0}, {0xB0, 14, 127}, {0xB0, 14, 127}}));
  EXPECT_EQ(host_.CountCalls(audioMasterBeginEdit), 1);
  EXPECT_EQ(host_.CountCalls(audioMasterEndEdit), 1);
  EXPECT_EQ(host_.Calls().front().opcode, audioMasterBeginEdit);
  EXPECT_EQ(host_.Calls().back().opcode, audioMasterEndEdit);
  EXPECT_EQ(host_.Calls().back().index, kDrive);

  // The next tick repaints the moved handle at the right end of the track.
  Tick();
  int handleX = drive->HandleLeft();
  EXPECT_EQ(handleX, track.left + (track.right - track.left - 10 + 1));
  EXPECT_EQ(PixelAt(handleX + 5, drive->Bounds().top + 5), 0x000000u);
  EXPECT_EQ(PixelAt(track.left + 5, drive->Bounds().top + 5), 0xFFFFFFu);
}

TEST_F(EditorWindow, ValueTextOfAListParameterOffersItsLabels) {
  OpenEditor();
  VOZSliderControl* filter = SliderOf(kFilterMode);
  const IBounds& value = filter->ValueArea();
  QmcLayerScriptMenuChoice(2);
  Click(value.left + 5, value.top + 3);
  char menu[256];
  QmcLayerLastPopupMenu(menu, sizeof menu);
  EXPECT_STREQ(menu, "LP [checked] #0\nBP #1\nHP #2\n");
  POINT corner = {filter->EntryArea().left, filter->EntryArea().bottom};
  ClientToScreen(window_, &corner);
  EXPECT_EQ(QmcLayerLastPopupPosition().x, corner.x);
  EXPECT_EQ(QmcLayerLastPopupPosition().y, corner.y);
  EXPECT_EQ(Sent(), (Bytes{{0xB0, 29, 85}}));

  host_.ClearRecords();
  Click(value.left + 5, value.top + 3);  // dismissed: nothing changes
  EXPECT_TRUE(Sent().empty());
  EXPECT_EQ(host_.Controller()->GetParam(kFilterMode)->Value(), 2.0);
}

TEST_F(EditorWindow, TextEntryFiltersCommitsAndCancels) {
  OpenEditor();
  VOZSliderControl* drive = SliderOf(kDrive);
  const IBounds& value = drive->ValueArea();
  struct Case {
    const char* typed;
    WPARAM ending;  // VK_RETURN commits, VK_ESCAPE cancels
    int expected;   // value afterwards
  };
  const Case cases[] = {
      {"64", VK_RETURN, 64},  {"1.5", VK_RETURN, 15},   // the point is refused
      {"-12", VK_RETURN, 0},  {"9x9", VK_RETURN, 99},   // clamped at the minimum; letters refused
      {"100", VK_ESCAPE, 99}, {"12345678", VK_RETURN, 127},  // 7 characters at most
  };
  for (const Case& c : cases) {
    Click(value.left + 5, value.top + 3);
    ASSERT_NE(Editor()->EntryBox(), nullptr) << c.typed;
    Type(c.typed);
    SendMessageA(Editor()->EntryBox(), WM_KEYDOWN, c.ending, 0);
    Tick();
    EXPECT_EQ(Editor()->EntryBox(), nullptr) << c.typed;
    EXPECT_EQ(host_.Controller()->GetParam(kDrive)->Value(), c.expected) << c.typed;
  }

  // An emptied box commits 0; a click in the editor commits too.
  Click(value.left + 5, value.top + 3);
  SendMessageA(Editor()->EntryBox(), WM_CHAR, VK_BACK, 0);
  Click(200, 300);
  Tick();
  EXPECT_EQ(Editor()->EntryBox(), nullptr);
  EXPECT_EQ(host_.Controller()->GetParam(kDrive)->Value(), 0.0);

  // The wheel cancels an open entry and reaches no control.
  Click(value.left + 5, value.top + 3);
  host_.ClearRecords();
  Type("77");
  QmcLayerSendWheel(window_, drive->Track().left + 20, value.top + 3, 120, 0);
  Tick();
  EXPECT_EQ(Editor()->EntryBox(), nullptr);
  EXPECT_TRUE(Sent().empty());
  EXPECT_EQ(QmcLayerWindowCount(), 3);  // host top, host frame, editor: no box left behind
}

TEST_F(EditorWindow, WheelStepsTheParameterUnderThePointer) {
  OpenEditor();
  VOZSliderControl* drive = SliderOf(kDrive);
  int x = drive->Track().left + 20, y = drive->Bounds().top + 3;
  QmcLayerSendWheel(window_, x, y, 120, 0);
  QmcLayerSendWheel(window_, x, y, 60, 0);  // no whole notch: the value is sent again unchanged
  QmcLayerSendWheel(window_, x, y, 120, MK_CONTROL);
  QmcLayerSendWheel(window_, x, y, -32768, 0);
  QmcLayerSendWheel(window_, x, y, 32767, 0);
  EXPECT_EQ(Sent(), (Bytes{{0xB0, 14, 1}, {0xB0, 14, 1}, {0xB0, 14, 6}, {0xB0, 14, 0}, {0xB0, 14, 127}}));
}

TEST_F(EditorWindow, MainMenuButtonShowsItsItemsBelowItself) {
  QmcLayerStandInForSequencer(QMC_SEQUENCER_ABSENT);  // whatever this machine has
  OpenEditor();
  Click(10, 10);
  QmcLayerStandInForSequencer(QMC_SEQUENCER_AS_IS);
  EXPECT_EQ(QmcLayerPopupCount(), 1);
  char menu[1024];
  QmcLayerLastPopupMenu(menu, sizeof menu);
  EXPECT_STREQ(menu,
               "Always on top #0\n-\nInit Controller State #2\nLoad Controller State #3\n"
               "Save Controller State #4\n-\nTransmit Controller State #6\n-\n&Preferences... #8\n"
               "&Quit #9\n-\n&About #11\n-\n> MIDI Output\n  Through the host [checked] #16\n"
               "  No MIDI ports: the ALSA sequencer is not available [grayed] #17\n  -\n  Both [grayed] #19\n"
               "Follow the Unit #14\nTransmit on Project/Preset Load [checked] #15\n");
  POINT corner = {3, 20};
  ClientToScreen(window_, &corner);
  EXPECT_EQ(QmcLayerLastPopupPosition().y, corner.y);
  EXPECT_TRUE(Sent().empty());
}

TEST_F(EditorWindow, MainMenuFindsTheCommandOfASubmenuItemAndFlipsItsToggle) {
  OpenEditor();
  const std::vector<IMainMenuItem> items = {
      {"Transmit Controller State", ControllerMenu::kTransmitState},
      {"Output", IMainMenuItem::kNoCommand, false,
       {{"Follow", IMainMenuItem::kNoCommand, true}, {"Send", ControllerMenu::kTransmitState}}}};
  QuenMarzelController* controller = host_.Controller();
  IBasicMainMenu menu(controller, items, [controller](int command) { controller->RunMenuCommand(command); });
  IMenuList* submenu = menu.Menu().EntryAt(1)->submenu.get();
  ASSERT_NE(submenu, nullptr);

  QmcLayerScriptMenuChoice(2);  // native ids run on into the submenu: "Follow"
  menu.RunAction();
  EXPECT_TRUE(submenu->IsChecked(0));
  EXPECT_FALSE(menu.Menu().IsChecked(0));
  EXPECT_TRUE(Sent().empty());

  QmcLayerScriptMenuChoice(3);  // "Send"
  menu.RunAction();
  EXPECT_EQ(Sent().size(), 24u);
  EXPECT_TRUE(submenu->IsChecked(0));
}

TEST_F(EditorWindow, KeysTheEditorDoesNotTakeGoToTheHostWindow) {
  OpenEditor();
  SendMessageA(window_, WM_KEYDOWN, VK_F1, 0);
  SendMessageA(window_, WM_KEYDOWN, VK_NUMPAD0, 0);
  SendMessageA(window_, WM_KEYDOWN, 'A', 0);  // translated, but no control takes keys
  EXPECT_EQ(HostWindowRecord::Keys(), (std::vector<UINT>{VK_F1, VK_NUMPAD0, 'A'}));
}

TEST_F(EditorWindow, CarelessHostCallsLeaveNothingBehind) {
  int before = QmcLayerWindowCount();
  HWND bogus = reinterpret_cast<HWND>(static_cast<uintptr_t>(0xBAD0));
  EXPECT_EQ(host_.Dispatch(effEditOpen, 0, 0, bogus), 0);  // not a window
  EXPECT_FALSE(QmcLayerIsClassRegistered("IEffectWndClass"));
  EXPECT_EQ(host_.Dispatch(effEditClose), 1);  // close without open
  EXPECT_EQ(QmcLayerWindowCount(), before);

  OpenEditor();
  RECT first;
  GetWindowRect(window_, &first);
  EXPECT_EQ(host_.Dispatch(effEditOpen, 0, 0, frame_), 1);  // open twice: one window, same place
  EXPECT_EQ(QmcLayerWindowCount(), before + 1);
  window_ = static_cast<HWND>(Editor()->NativeWindow());
  RECT second;
  GetWindowRect(window_, &second);
  EXPECT_EQ(second.left, first.left);
  EXPECT_EQ(second.bottom, first.bottom);
  EXPECT_EQ(IGraphicsWin::ClassRegistrationCount(), 1);

  // Messages for foreign windows and absurd coordinates change nothing.
  EXPECT_EQ(QmcLayerSendMouse(bogus, WM_LBUTTONDOWN, 5, 5, MK_LBUTTON), 0);
  QmcLayerSendMouse(window_, WM_LBUTTONDOWN, -30000, 30000, MK_LBUTTON);
  QmcLayerSendMouse(window_, WM_LBUTTONUP, -30000, 30000, 0);
  Tick(3);
  EXPECT_TRUE(Sent().empty());

  host_.Close();  // effClose with the editor open
  EXPECT_EQ(QmcLayerWindowCount(), before);
  EXPECT_FALSE(QmcLayerIsClassRegistered("IEffectWndClass"));
  EXPECT_EQ(IGraphicsWin::ClassRegistrationCount(), 0);
  host_.Load();  // TearDown closes again
  host_.Open();
}

TEST_F(EditorWindow, HostAutomationMovesTheSliderOnTheNextTick) {
  OpenEditor();
  VOZSliderControl* drive = SliderOf(kDrive);
  host_.SetParameter(kDrive, 1.0f);
  EXPECT_EQ(drive->Value(), 1.0);
  EXPECT_TRUE(drive->IsDirty());
  Tick();
  int handleX = drive->HandleLeft();
  EXPECT_EQ(PixelAt(handleX + 5, drive->Bounds().top + 5), 0x000000u);
  Tick(2);  // painted twice, then clean
  EXPECT_FALSE(drive->IsDirty());
}

TEST_F(EditorWindow, AnIdleEditorLooksAtItsSlowPaceUntilSomethingHappens) {
  OpenEditor();
  VOZSliderControl* drive = SliderOf(kDrive);
  auto handleShown = [&] { return PixelAt(drive->HandleLeft() + 5, drive->Bounds().top + 5) == 0x000000u; };
  auto idle = [&] { Tick(EditorTimerPace::kQuietTicksBeforeIdling + 2); };

  idle();
  host_.SetParameter(kDrive, 1.0f);
  Tick();
  EXPECT_FALSE(handleShown()) << "an idle editor does not look at every brisk tick";
  QmcLayerAdvanceClock(EditorTimerPace::kIdlePeriodMs);
  EXPECT_TRUE(handleShown()) << "the slow tick shows the change";
  host_.SetParameter(kDrive, 0.0f);
  Tick();
  EXPECT_TRUE(handleShown()) << "brisk again after a change";

  idle();
  QmcLayerSendMouse(window_, WM_MOUSEMOVE, 300, 5, 0);
  host_.SetParameter(kDrive, 1.0f);
  Tick();
  EXPECT_TRUE(handleShown()) << "brisk again at the user's input";
}

}  // namespace

namespace {

class EditorGeometry : public EditorFixture {};

TEST_F(EditorGeometry, ScreenScaleWorkAreaTopWindowAndResizing) {
  OpenEditor();
  QmcLayerSetScreenDpi(144, 120);
  EXPECT_DOUBLE_EQ(Editor()->GetScreenScale(), 1.5);
  QmcLayerSetWorkArea(RECT{0, 0, 1280, 984});
  IBounds area;
  Editor()->GetWorkArea(area);
  EXPECT_EQ(area, (IBounds{0, 0, 1280, 984}));
  Editor()->GetTopWindowBounds(area);
  EXPECT_EQ(area, (IBounds{50, 40, 950, 740}));
  EXPECT_EQ(Editor()->TopWindow(), top_);
  Editor()->GetInsetWindowBounds(area);
  EXPECT_EQ(area, (IBounds{50, 40, 50 + 410 - 6, 40 + 485 - 23}));

  auto size = [](HWND w) {
    RECT r;
    GetWindowRect(w, &r);
    return std::make_pair(r.right - r.left, r.bottom - r.top);
  };
  Editor()->SetEditorSize(410, 485);  // the current size: nothing
  EXPECT_EQ(size(window_), std::make_pair(410, 485));
  Editor()->SetEditorSize(460, 505);
  EXPECT_EQ(size(window_), std::make_pair(460, 505));
  EXPECT_EQ(size(frame_), std::make_pair(550, 580));  // the parent and, as the parent is a child,
  EXPECT_EQ(size(top_), std::make_pair(950, 720));    // the grandparent grow by the same amount
  EXPECT_EQ(host_.CountCalls(audioMasterSizeWindow), 1);
}

TEST_F(EditorGeometry, ResizingStopsAtAnMdiChild) {
  HWND mdi = CreateWindowExA(WS_EX_MDICHILD, "HostFrame", "", WS_CHILD | WS_VISIBLE, 0, 0, 600, 600, frame_,
                             nullptr, nullptr, nullptr);
  HWND inner = CreateWindowExA(0, "HostFrame", "", WS_CHILD | WS_VISIBLE, 0, 0, 500, 500, mdi, nullptr, nullptr,
                               nullptr);
  ASSERT_EQ(host_.Dispatch(effEditOpen, 0, 0, inner), 1);
  window_ = static_cast<HWND>(Editor()->NativeWindow());
  Editor()->SetEditorSize(460, 505);
  RECT r;
  GetWindowRect(inner, &r);
  EXPECT_EQ(r.right - r.left, 550);  // parent and grandparent...
  GetWindowRect(mdi, &r);
  EXPECT_EQ(r.right - r.left, 650);
  GetWindowRect(frame_, &r);
  EXPECT_EQ(r.right - r.left, 500);  // ...but not beyond the MDI child
}

TEST_F(EditorGeometry, HoverFollowsThePointerUntilItLeaves) {
  OpenEditor();
  Editor()->SetHoverTracking(true);  // the resize grip turns this on
  VOZSliderControl* drive = SliderOf(kDrive);
  QmcLayerSendMouse(window_, WM_MOUSEMOVE, drive->Track().left + 30, drive->Bounds().top + 3, 0);
  EXPECT_TRUE(drive->IsHovered());
  QmcLayerPointerLeft(window_);
  QmcLayerPump();
  EXPECT_FALSE(drive->IsHovered());
}

}  // namespace
