// Guards the stand-alone program on a real X display (Xvfb) with the Linux layer's fake MIDI
// ports: the saved state sent whole and paced at start, a drag reaching the port, Follow the
// Unit through the input port with nothing sent back, ports from the command line and kept
// between runs, a vanished port's message box, and a damaged state file set aside.
//
// The editor and the program's audio thread run on real time here, so the tests wait for a
// condition with a generous deadline (never a timed assertion), turning the program's window
// loop meanwhile.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "controller/QuenMarzelController.h"
#include "controller/WinMidiInPorts.h"
#include "gui/IBasicMainMenu.h"
#include "gui/IGraphics.h"
#include "gui/VOZSliderControl.h"
#include "platform/include/qmc_layer.h"
#include "standalone/StandaloneProgram.h"
#include "support/ProgramTurns.h"
#include "support/EditorProbe.h"
#include "support/EditorSession.h"

namespace {

constexpr int kDriveParam = 6;
constexpr int kDeadlineMs = 10000;
const char kUnit[] = "QM Unit";

std::vector<QmcMidiPortMessage> Received(int port) {
  std::vector<QmcMidiPortMessage> messages(4096);
  const int count = QmcLayerMidiPortReceived(port, messages.data(), 4096);
  messages.resize(static_cast<std::size_t>(count < 4096 ? count : 4096));
  return messages;
}

class StandaloneProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no X display: run the suite under xvfb-run";
    display_ = XOpenDisplay(nullptr);
    ASSERT_NE(display_, nullptr);
    QmcLayerShellReset();
    QmcLayerResetMidiPorts();
    out_ = QmcLayerAddMidiPort(kUnit);
    in_ = QmcLayerAddMidiInPort(kUnit);
  }
  void TearDown() override {
    program_.reset();
    QmcLayerResetMidiPorts();
    if (display_) XCloseDisplay(display_);
  }

  // A program as main() makes it, started with its window open.
  StandaloneProgram& Launch(const std::vector<std::string>& words) {
    ProgramOptions options;
    std::string error;
    EXPECT_TRUE(ParseProgramOptions(words, &options, &error)) << error;
    program_ = std::make_unique<StandaloneProgram>(options, std::make_unique<WinMidiInPorts>(),
                                                   ProgramState::DefaultFolder());
    EXPECT_TRUE(program_->Start(&error)) << error;
    EXPECT_TRUE(program_->OpenWindow(&error)) << error;
    return *program_;
  }
  void Quit() {
    program_->Finish();
    program_.reset();
  }

  bool TurnUntil(const std::function<bool()>& condition) {
    return ::TurnUntil(*program_, condition, std::chrono::milliseconds(kDeadlineMs));
  }
  // Lets the audio thread run this many more blocks.
  void TurnBlocks(long blocks) { ::TurnBlocks(*program_, blocks, std::chrono::milliseconds(kDeadlineMs)); }

  QuenMarzelController& Plugin() { return *program_->Host().Controller(); }
  int CCOf(int param) { return Plugin().HandlerAt(param)->CCNumber(); }
  // The messages of the whole state: one per CC number (switches that share one send one);
  // the MIDI channel (parameter 0) sends none of its own.
  int StateMessages() {
    std::set<int> numbers;
    for (int i = 1; i < Plugin().NumParams(); ++i)
      if (const ParamCCHandler* handler = Plugin().HandlerAt(i)) numbers.insert(handler->CCNumber());
    return static_cast<int>(numbers.size());
  }
  double Value(int param) { return LockedValue(Plugin(), param); }

  VOZSliderControl* SliderOf(int param) { return ::SliderOf(Plugin().Editor(), param); }

  // True once a popup menu's window is on the screen: it takes the keys from then on (the
  // layer counts the popup before its window exists).
  bool MenuShown() {
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display_, DefaultRootWindow(display_), &root, &parent, &children, &count)) return false;
    bool shown = false;
    for (unsigned int i = 0; i < count && !shown; ++i) {
      XWindowAttributes attributes;
      shown = XGetWindowAttributes(display_, children[i], &attributes) && attributes.override_redirect &&
              attributes.map_state == IsViewable;
    }
    if (children != nullptr) XFree(children);
    return shown;
  }

  // The message box the editor shows on the screen: waits for it, clicks its button.
  bool DismissMessageBox(const std::string& caption) {
    const int before = QmcLayerMessageBoxCount();
    Window box = 0;
    if (!TurnUntil([&] { return (box = TopLevelNamed(caption)) != 0; })) return false;
    XWindowAttributes attributes;
    XGetWindowAttributes(display_, box, &attributes);
    XTestFakeMotionEvent(display_, DefaultScreen(display_), attributes.x + attributes.width - 56,
                         attributes.y + attributes.height - 29, CurrentTime);
    XTestFakeButtonEvent(display_, 1, True, CurrentTime);
    XTestFakeButtonEvent(display_, 1, False, CurrentTime);
    XFlush(display_);
    return TurnUntil([&] { return QmcLayerMessageBoxCount() > before; });
  }
  Window TopLevelNamed(const std::string& name) {
    Window root = 0, parent = 0, *children = nullptr, found = 0;
    unsigned int count = 0;
    if (!XQueryTree(display_, DefaultRootWindow(display_), &root, &parent, &children, &count)) return 0;
    for (unsigned int i = 0; i < count; ++i) {
      XWindowAttributes attributes;
      char* title = nullptr;
      if (XGetWindowAttributes(display_, children[i], &attributes) && attributes.map_state == IsViewable &&
          XFetchName(display_, children[i], &title) && title) {
        if (name == title) found = children[i];
        XFree(title);
      }
    }
    if (children) XFree(children);
    return found;
  }

  ScopedAppData appData_;
  Display* display_ = nullptr;
  int out_ = -1;
  int in_ = -1;
  std::unique_ptr<StandaloneProgram> program_;
};

TEST_F(StandaloneProgramTest, RestartRestoresStateAndPortsAndSendsTheWholeStatePaced) {
  Launch({"--out", kUnit, "--in", kUnit});
  EXPECT_EQ(program_->Title(), std::string("QuenMarzelController - MIDI out: ") + kUnit);
  Plugin().Effect()->setParameter(Plugin().Effect(), kDriveParam, 1.0f);
  const int drive = CCOf(kDriveParam);
  const std::size_t whole = static_cast<std::size_t>(StateMessages());
  Quit();
  EXPECT_EQ(QmcLayerMidiPortOpenHandles(out_), 0);
  EXPECT_EQ(QmcLayerMidiInPortOpenHandles(in_), 0);

  const std::size_t before = Received(out_).size();
  Launch({});  // the ports and the state come from the last run
  ASSERT_TRUE(TurnUntil([&] { return Received(out_).size() >= before + whole; })) << Received(out_).size() << " of " << before << " + " << whole;
  TurnBlocks(5);
  const std::vector<QmcMidiPortMessage> all = Received(out_);
  const std::vector<QmcMidiPortMessage> sent(all.begin() + static_cast<std::ptrdiff_t>(before), all.end());
  EXPECT_EQ(sent.size(), whole) << "the whole state, once";
  bool driveAtTop = false;
  for (std::size_t i = 0; i < sent.size(); ++i) {
    if (((sent[i].message >> 8) & 0x7F) == static_cast<DWORD>(drive)) driveAtTop = ((sent[i].message >> 16) & 0x7F) == 127;
    if (i > 0) {
      EXPECT_GE(sent[i].steadyMicroseconds - sent[i - 1].steadyMicroseconds, 900) << "message " << i;
    }
  }
  EXPECT_TRUE(driveAtTop);
  EXPECT_EQ(QmcLayerMidiInPortOpenHandles(in_), 1);
  EXPECT_EQ(Value(kDriveParam), 127.0);
}

TEST_F(StandaloneProgramTest, WithoutAnOutputPortTheTitleSaysSo) {
  Launch({});
  EXPECT_EQ(program_->Title(), "QuenMarzelController - no MIDI output port (Main Menu > MIDI Output)");
  EXPECT_NE(TopLevelNamed(program_->Title()), 0u) << "the window shows the title";
}

// The window holds the whole editor; its picture goes to the working folder (the build tree),
// from where scripts/refresh-standalone-picture.sh takes it for the docs.
TEST_F(StandaloneProgramTest, TheWindowShowsTheEditor) {
  Launch({"--out", kUnit});
  HWND editor = static_cast<HWND>(Plugin().Editor()->NativeWindow());
  int width = 0, height = 0;
  ASSERT_TRUE(TurnUntil([&] { return QmcLayerWindowPixels(editor, &width, &height) != nullptr; }));
  TurnBlocks(3);
  XWindowAttributes attributes;
  const Window window = static_cast<Window>(reinterpret_cast<std::uintptr_t>(program_->Window()->EditorParent()));
  ASSERT_TRUE(XGetWindowAttributes(display_, window, &attributes));
  EXPECT_EQ(attributes.width, width);
  EXPECT_EQ(attributes.height, height);
  EXPECT_TRUE(QmcLayerSaveWindowPng(editor, "standalone-window.png"));
}

TEST_F(StandaloneProgramTest, FollowingTheUnitMovesTheSliderAndSendsNothingBack) {
  Launch({"--out", kUnit, "--in", kUnit});
  Plugin().MidiOutput().SetFollowUnit(true);
  const std::size_t whole = static_cast<std::size_t>(StateMessages());
  ASSERT_TRUE(TurnUntil([&] { return Received(out_).size() >= whole; }));
  TurnBlocks(5);
  const std::size_t before = Received(out_).size();
  const DWORD cc = 0xB0 | static_cast<DWORD>(CCOf(kDriveParam)) << 8 | 100u << 16;  // channel 1
  ASSERT_EQ(QmcLayerPlayMidiIn(in_, cc), 1);
  EXPECT_TRUE(TurnUntil([&] { return Value(kDriveParam) == 100.0; })) << Value(kDriveParam);
  TurnBlocks(10);
  EXPECT_EQ(Received(out_).size(), before) << "nothing goes back to the unit";
}

TEST_F(StandaloneProgramTest, DraggingDriveReachesThePort) {
  Launch({"--out", kUnit});
  const std::size_t whole = static_cast<std::size_t>(StateMessages());
  ASSERT_TRUE(TurnUntil([&] { return Received(out_).size() >= whole; }));
  VOZSliderControl* drive = SliderOf(kDriveParam);
  ASSERT_NE(drive, nullptr);
  const int left = drive->Track().left, right = drive->Track().right;
  const int middle = (drive->Bounds().top + drive->Bounds().bottom) / 2;
  const int screen = DefaultScreen(display_);
  auto move = [&](int x) {
    XTestFakeMotionEvent(display_, screen, x, middle, CurrentTime);
    XFlush(display_);
    program_->Turn(5);
  };
  move(left + 60);
  XTestFakeButtonEvent(display_, 1, True, CurrentTime);
  for (int x = left + 60; x < right - 1; x += 25) move(x);
  move(right - 1);
  XTestFakeButtonEvent(display_, 1, False, CurrentTime);
  XFlush(display_);
  const DWORD top = 0xB0 | static_cast<DWORD>(CCOf(kDriveParam)) << 8 | 127u << 16;
  EXPECT_TRUE(TurnUntil([&] {
    const auto sent = Received(out_);
    return !sent.empty() && sent.back().message == top;
  }));
}

// The program's "MIDI Input" submenu is the main menu's last item; its first item is "None".
TEST_F(StandaloneProgramTest, AnInputPortChosenFromTheMenuIsOpenedAndRemembered) {
  Launch({});
  IBasicMainMenu* button = nullptr;
  IGraphics* editor = Plugin().Editor();
  for (int i = 0; i < editor->NumControls() && !button; ++i) button = dynamic_cast<IBasicMainMenu*>(editor->GetControl(i));
  ASSERT_NE(button, nullptr);
  const IBounds bounds = button->Bounds();
  XTestFakeMotionEvent(display_, DefaultScreen(display_), (bounds.left + bounds.right) / 2,
                       (bounds.top + bounds.bottom) / 2, CurrentTime);
  XTestFakeButtonEvent(display_, 1, True, CurrentTime);
  XTestFakeButtonEvent(display_, 1, False, CurrentTime);
  XFlush(display_);
  ASSERT_TRUE(TurnUntil([&] { return QmcLayerPopupCount() > 0 && MenuShown(); })) << "no menu";
  for (KeySym key : {XK_Up, XK_Right, XK_Down, XK_Return}) {
    program_->Turn(20);
    const KeyCode code = XKeysymToKeycode(display_, key);
    XTestFakeKeyEvent(display_, code, True, CurrentTime);
    XTestFakeKeyEvent(display_, code, False, CurrentTime);
    XFlush(display_);
  }
  EXPECT_TRUE(TurnUntil([&] { return program_->Host().Input().Chosen() == kUnit; }));
  EXPECT_EQ(QmcLayerMidiInPortOpenHandles(in_), 1);
  // The choice is written by the window's thread once the port is open: wait for the file.
  EXPECT_TRUE(TurnUntil([&] { return ProgramState(ProgramState::DefaultFolder()).InputPort() == kUnit; }));
  char menu[4096] = {};
  QmcLayerLastPopupMenu(menu, sizeof menu);
  EXPECT_NE(std::string(menu).find("> MIDI Input"), std::string::npos) << menu;
}

TEST_F(StandaloneProgramTest, AVanishedInputPortGetsItsMessageBox) {
  Launch({"--in", kUnit});
  QmcLayerRemoveMidiInPort(in_);
  ASSERT_TRUE(DismissMessageBox(StandaloneProgram::kInputCaption));
  EXPECT_NE(std::string(QmcLayerLastMessageBox().text).find("stopped working"), std::string::npos);
}

TEST_F(StandaloneProgramTest, AMissingPortFromTheCommandLineGetsItsMessageBox) {
  Launch({"--in", "Nothing Here"});
  ASSERT_TRUE(DismissMessageBox(StandaloneProgram::kInputCaption));
  EXPECT_NE(std::string(QmcLayerLastMessageBox().text).find("Nothing Here"), std::string::npos);
  Quit();
  EXPECT_EQ(ProgramState(ProgramState::DefaultFolder()).InputPort(), "Nothing Here") << "tried again next time";
}

TEST_F(StandaloneProgramTest, ADamagedStateFileIsSetAsideWithAMessage) {
  const ProgramState state(ProgramState::DefaultFolder());
  std::filesystem::create_directories(ProgramState::DefaultFolder());  // no earlier run may have made it
  {
    std::ofstream damaged(state.StatePath(), std::ios::binary);
    damaged << "not a controller state";
  }
  Launch({});
  ASSERT_TRUE(DismissMessageBox(StandaloneProgram::kStateCaption));
  EXPECT_NE(std::string(QmcLayerLastMessageBox().text).find("set aside"), std::string::npos);
  std::ifstream aside(state.StatePath() + ".damaged", std::ios::binary);
  std::string kept((std::istreambuf_iterator<char>(aside)), std::istreambuf_iterator<char>());
  EXPECT_EQ(kept, "not a controller state");
  Quit();
  EXPECT_TRUE(std::filesystem::exists(state.StatePath())) << "a fresh state is saved on exit";
  EXPECT_EQ(SetAsideName(state.StatePath()), state.StatePath() + ".damaged-2");
}

TEST_F(StandaloneProgramTest, AStateFileNamedOnTheCommandLineMustBeReadable) {
  ProgramOptions options;
  options.statePath = appData_.Folder().Path() + "/missing.fxp";
  std::ofstream(options.statePath) << "junk";
  StandaloneProgram program(options, std::make_unique<WinMidiInPorts>(), ProgramState::DefaultFolder());
  std::string error;
  EXPECT_FALSE(program.Start(&error));
  EXPECT_NE(error.find("missing.fxp"), std::string::npos);
}

}  // namespace
