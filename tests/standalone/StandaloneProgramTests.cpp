// Guards the stand-alone program on a real X display (Xvfb) with the Linux layer's fake MIDI
// ports: the saved state sent whole and paced at start, a drag reaching the port, Follow the
// Unit through the input port with nothing sent back, ports from the command line and kept
// between runs, a vanished port's message box, a damaged state file set aside, a --state FILE
// that cannot be read, Quit, the menus without a host route, Transmit without a port and the
// state before a change kept.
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

#include "controller/ControllerMenu.h"
#include "controller/QuenMarzelController.h"
#include "controller/WinMidiInPorts.h"
#include "gui/IBasicMainMenu.h"
#include "gui/IGraphics.h"
#include "gui/VOZSliderControl.h"
#include "platform/include/qmc_layer.h"
#include "standalone/PortListing.h"
#include "standalone/StandaloneProgram.h"
#include "support/ProgramTurns.h"
#include "support/EditorProbe.h"
#include "support/ScopedAppData.h"

namespace {
// The Up keys that reach a main-menu item from the top of the program's menu, whose last item
// is "MIDI Input"; Up wraps to the bottom and passes over separators.
std::vector<KeySym> UpsTo(const char* label) {
  const std::vector<IMainMenuItem> items = ControllerMenu::Items();
  std::vector<KeySym> keys = {XK_Up};  // MIDI Input
  for (auto item = items.rbegin(); item != items.rend(); ++item) {
    if (!item->label) continue;
    keys.push_back(XK_Up);
    if (std::string(item->label) == label) return keys;
  }
  ADD_FAILURE() << "no menu item " << label;
  return {};
}

std::vector<KeySym> Then(std::vector<KeySym> keys, KeySym last) {
  keys.push_back(last);
  return keys;
}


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
    // A popup's window can go between listing the windows and asking about one of them.
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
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

  // Opens the main menu with a click on its button and types the keys into it, as a user does;
  // from the top, Up goes to the last item ("MIDI Input") and on through the items above it.
  bool UseMainMenu(const std::vector<KeySym>& keys) {
    IBasicMainMenu* button = nullptr;
    IGraphics* editor = Plugin().Editor();
    for (int i = 0; i < editor->NumControls() && !button; ++i)
      button = dynamic_cast<IBasicMainMenu*>(editor->GetControl(i));
    if (!button) return false;
    const int popups = QmcLayerPopupCount();
    const IBounds bounds = button->Bounds();
    XTestFakeMotionEvent(display_, DefaultScreen(display_), (bounds.left + bounds.right) / 2,
                         (bounds.top + bounds.bottom) / 2, CurrentTime);
    XTestFakeButtonEvent(display_, 1, True, CurrentTime);
    XTestFakeButtonEvent(display_, 1, False, CurrentTime);
    XFlush(display_);
    if (!TurnUntil([&] { return QmcLayerPopupCount() > popups && MenuShown(); })) return false;
    for (KeySym key : keys) {
      program_->Turn(20);
      const KeyCode code = XKeysymToKeycode(display_, key);
      XTestFakeKeyEvent(display_, code, True, CurrentTime);
      XTestFakeKeyEvent(display_, code, False, CurrentTime);
      XFlush(display_);
    }
    return TurnUntil([&] { return !MenuShown(); });
  }
  std::string LastMenu() {
    char menu[4096] = {};
    QmcLayerLastPopupMenu(menu, sizeof menu);
    return menu;
  }
  // The bytes of a file, or empty when there is none.
  static std::string Contents(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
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
  EXPECT_EQ(program_->Title(), std::string("MIDI out: ") + kUnit + " - QUEN Marzel Controller");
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

// With "Transmit on Project/Preset Load" off, the last run's state is restored at start but
// not sent; Transmit still sends it.
TEST_F(StandaloneProgramTest, AStartWithTransmitOnLoadOffRestoresTheStateAndSendsNothing) {
  Launch({"--out", kUnit});
  Plugin().Effect()->setParameter(Plugin().Effect(), kDriveParam, 1.0f);
  Plugin().MidiOutput().SetSendOnRestore(false);
  Quit();
  const std::size_t before = Received(out_).size();
  Launch({});
  TurnBlocks(20);
  EXPECT_EQ(Received(out_).size(), before) << "nothing sent at start";
  EXPECT_EQ(Value(kDriveParam), 127.0);
  Plugin().TransmitState(false);
  const std::size_t whole = static_cast<std::size_t>(StateMessages());
  EXPECT_TRUE(TurnUntil([&] { return Received(out_).size() >= before + whole; })) << "Transmit still sends";
  Plugin().MidiOutput().SetSendOnRestore(true);
}

TEST_F(StandaloneProgramTest, WithoutAnOutputPortTheTitleSaysSo) {
  Launch({});
  EXPECT_EQ(program_->Title(), "No MIDI output port - QUEN Marzel Controller");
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
  ASSERT_TRUE(UseMainMenu({XK_Up, XK_Right, XK_Down, XK_Return}));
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

// A file named with --state that cannot be had ends the start with the file's name and the
// reason, and leaves the last run's saved state as it was (the program then exits 2).
TEST_F(StandaloneProgramTest, AStateFileNamedOnTheCommandLineThatCannotBeReadWritesNothing) {
  const ProgramState state(ProgramState::DefaultFolder());
  Launch({});
  Plugin().Effect()->setParameter(Plugin().Effect(), kDriveParam, 1.0f);
  Quit();
  const std::string saved = Contents(state.StatePath());
  ASSERT_EQ(saved.size(), 288u);
  const std::string folder = appData_.Folder().Path();
  std::ofstream(folder + "/cut.fxp", std::ios::binary) << saved.substr(0, 200);
  std::ofstream(folder + "/junk.fxp", std::ios::binary) << "junk";
  const struct {
    std::string path;
    const char* reason;
  } cases[] = {
      {folder + "/no-such.fxp", "could not be opened"},
      {folder + "/cut.fxp", "cut short: 200 bytes where its header calls for 288"},
      {folder + "/junk.fxp", "junk.fxp"},
      {folder, "could not be opened"},  // a folder
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    std::string error;
    {
      ProgramOptions options;
      options.statePath = c.path;
      StandaloneProgram program(options, std::make_unique<WinMidiInPorts>(), ProgramState::DefaultFolder());
      EXPECT_FALSE(program.Start(&error));
    }  // ended as main() ends it
    EXPECT_EQ(error.rfind("cannot start from '" + c.path + "': ", 0), 0u) << error;
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << "one line: " << error;
    EXPECT_EQ(Contents(state.StatePath()), saved) << "the last run's state is kept";
    EXPECT_FALSE(std::filesystem::exists(state.PreviousStatePath()));
  }
}

// Main Menu > Quit ends the program as closing its window does: the window loop stops and the
// state is saved.
TEST_F(StandaloneProgramTest, QuitFromTheMenuEndsTheProgramWithTheStateSaved) {
  const ProgramState state(ProgramState::DefaultFolder());
  Launch({});
  Plugin().Effect()->setParameter(Plugin().Effect(), kDriveParam, 1.0f);
  ASSERT_TRUE(UseMainMenu(Then(UpsTo("&Quit"), XK_Return)));
  EXPECT_TRUE(TurnUntil([&] { return !program_->Turn(2); })) << "the window loop goes on";
  Quit();
  StandaloneProgram next(ProgramOptions(), std::make_unique<WinMidiInPorts>(), ProgramState::DefaultFolder());
  std::string error;
  ASSERT_TRUE(next.Start(&error)) << error;
  EXPECT_EQ(LockedValue(*next.Host().Controller(), kDriveParam), 127.0) << "the state was saved";
}

// The program has no host: its MIDI Output submenu offers "None" and the ports, with no
// "Through the host" and no "Both"; an empty list says why, in both submenus.
TEST_F(StandaloneProgramTest, TheMenusOfferNoHostRouteAndSayWhyAListIsEmpty) {
  QmcLayerResetMidiPorts();
  QmcLayerStandInForSequencer(QMC_SEQUENCER_ABSENT);
  Launch({});
  ASSERT_TRUE(UseMainMenu({XK_Escape}));
  std::string menu = LastMenu();
  EXPECT_EQ(menu.find("Through the host"), std::string::npos) << menu;
  EXPECT_EQ(menu.find("Both"), std::string::npos) << menu;
  EXPECT_NE(menu.find("> MIDI Output\n  None [checked]"), std::string::npos) << menu;
  const std::string why = "  No MIDI ports: the ALSA sequencer is not available [grayed]";
  const std::size_t output = menu.find("> MIDI Output\n  None [checked]");
  ASSERT_NE(output, std::string::npos) << menu;
  const std::size_t afterNone = menu.find('\n', menu.find('\n', output) + 1) + 1;
  EXPECT_EQ(menu.compare(afterNone, why.size(), why), 0) << "the reason follows None: " << menu;
  EXPECT_NE(menu.find("> MIDI Input\n  None [checked]"), std::string::npos) << menu;
  EXPECT_NE(menu.rfind(why), menu.find(why)) << "both submenus say why: " << menu;
  Quit();

  QmcLayerStandInForSequencer(QMC_SEQUENCER_EMPTY);
  Launch({});
  ASSERT_TRUE(UseMainMenu({XK_Escape}));
  menu = LastMenu();
  EXPECT_NE(menu.find("  No MIDI output ports found [grayed]"), std::string::npos) << menu;
  EXPECT_NE(menu.find("  No MIDI input ports found [grayed]"), std::string::npos) << menu;
}

// Transmit with no output port sends nothing and says where to choose one; with a port it sends.
TEST_F(StandaloneProgramTest, TransmitWithoutAPortSaysWhereToChooseOne) {
  Launch({});
  TurnBlocks(5);
  const std::size_t before = Received(out_).size();
  ASSERT_TRUE(UseMainMenu(Then(UpsTo("Transmit Controller State"), XK_Return)));
  ASSERT_TRUE(DismissMessageBox("Transmit Controller State"));
  EXPECT_NE(std::string(QmcLayerLastMessageBox().text).find("Main Menu > MIDI Output"), std::string::npos);
  TurnBlocks(5);
  EXPECT_EQ(Received(out_).size(), before);
  ASSERT_TRUE(Plugin().MidiOutput().ChoosePort(kUnit));
  const int boxes = QmcLayerMessageBoxCount();
  ASSERT_TRUE(UseMainMenu(Then(UpsTo("Transmit Controller State"), XK_Return)));
  EXPECT_TRUE(TurnUntil([&] { return Received(out_).size() >= before + static_cast<std::size_t>(StateMessages()); }));
  EXPECT_EQ(QmcLayerMessageBoxCount(), boxes);
}

// --out and --in follow one rule: a port named there is remembered even when it is missing
// now, and is used at the next start once it is there.
TEST_F(StandaloneProgramTest, PortsFromTheCommandLineAreRememberedEvenWhenMissing) {
  Launch({"--out", "Later Out", "--in", "Later In"});
  EXPECT_EQ(program_->Title(), "No MIDI output port - QUEN Marzel Controller");
  ASSERT_TRUE(DismissMessageBox(StandaloneProgram::kOutputCaption));
  EXPECT_NE(std::string(QmcLayerLastMessageBox().text).find("tried again at the next start"), std::string::npos);
  Quit();
  const int out = QmcLayerAddMidiPort("Later Out");
  QmcLayerAddMidiInPort("Later In");
  Launch({});
  EXPECT_EQ(program_->Title(), "MIDI out: Later Out - QUEN Marzel Controller");
  EXPECT_EQ(program_->Host().Input().Chosen(), "Later In");
  EXPECT_EQ(QmcLayerMidiPortOpenHandles(out), 1);
}

// Init wipes the state; on exit the state before it is kept beside the new one, and a run that
// changes nothing leaves that copy alone.
TEST_F(StandaloneProgramTest, TheStateBeforeAChangeIsKeptAsThePreviousState) {
  const ProgramState state(ProgramState::DefaultFolder());
  Launch({});
  Plugin().Effect()->setParameter(Plugin().Effect(), kDriveParam, 1.0f);
  Quit();
  const std::string driven = Contents(state.StatePath());
  Launch({});
  Plugin().TransmitState(true);  // what Init Controller State does
  Quit();
  EXPECT_EQ(Contents(state.PreviousStatePath()), driven);
  EXPECT_NE(Contents(state.StatePath()), driven);
  Launch({});
  Quit();
  EXPECT_EQ(Contents(state.PreviousStatePath()), driven) << "an unchanged state leaves the copy as it was";
  // Getting it back: the copy named with --state.
  Launch({"--state", state.PreviousStatePath()});
  EXPECT_EQ(Value(kDriveParam), 127.0);
}

// Without the sequencer, a port named on the command line gets the same reason in its box.
TEST_F(StandaloneProgramTest, APortMissingWithoutTheSequencerSaysWhy) {
  QmcLayerResetMidiPorts();
  QmcLayerStandInForSequencer(QMC_SEQUENCER_ABSENT);
  Launch({"--in", "Gone In", "--out", "Gone Out"});
  for (const char* caption : {StandaloneProgram::kOutputCaption, StandaloneProgram::kInputCaption}) {
    ASSERT_TRUE(DismissMessageBox(caption)) << caption;
    const std::string text = QmcLayerLastMessageBox().text;
    EXPECT_NE(text.find("could not be opened (the ALSA sequencer is not available)"), std::string::npos) << text;
  }
}

// --list-ports says "none" only when the sequencer is there; without it, why.
TEST_F(StandaloneProgramTest, TheListOfPortsSaysWhyItIsEmpty) {
  QmcLayerResetMidiPorts();
  QmcLayerStandInForSequencer(QMC_SEQUENCER_ABSENT);
  EXPECT_EQ(PortListing(),
            "MIDI input ports: none (the ALSA sequencer is not available)\n"
            "MIDI output ports: none (the ALSA sequencer is not available)\n");
  QmcLayerStandInForSequencer(QMC_SEQUENCER_EMPTY);
  EXPECT_EQ(PortListing(), "MIDI input ports: none\nMIDI output ports: none\n");
  QmcLayerAddMidiPort(kUnit);
  EXPECT_EQ(PortListing(), std::string("MIDI input ports: none\nMIDI output ports:\n  ") + kUnit + "\n");
}

}  // namespace
