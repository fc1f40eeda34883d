// Guards the editor shown in a real X11 host window: it paints what the headless layer
// paints, takes XTest input (slider drag, corner grip, main menu, text entry, message box),
// and opens and closes cleanly many times over with two instances. Needs an X server
// (the test command runs the suite under xvfb-run); without DISPLAY the tests are skipped.
//
// The editor runs on its own thread on real time here, so the tests wait for a condition
// with a generous deadline (never a timed assertion), calling the plug-in's process and
// effEditIdle meanwhile as a host does.
#include <gtest/gtest.h>
#include <windows.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "controller/QuenMarzelController.h"
#include "gui/VOZSliderControl.h"
#include "gui/win/IGraphicsWin.h"
#include "qmc_layer.h"
#include "support/EditorProbe.h"
#include "support/ScreenProbe.h"
#include "support/FakeHost.h"
#include "FakePortal.h"

namespace {

// Windows of other clients (menus, message boxes) may vanish between two queries of the test;
// the errors that brings on the test's own connection are expected. Installed once, before
// any editor opens, so the layer's handler passes them on to this one.
int IgnoreVanishedWindows(Display*, XErrorEvent* error) {
  if (error->error_code == BadWindow || error->error_code == BadMatch || error->error_code == BadDrawable) return 0;
  std::fprintf(stderr, "X error %d (request %d)\n", error->error_code, error->request_code);
  std::abort();
}

constexpr int kFrameX = 100, kFrameY = 80;  // where the host window sits (no window manager)
constexpr int kDeadlineMs = 5000;
constexpr int kDriveParam = 6;
constexpr int kFilterModeParam = 4;

// One plug-in instance with its own real top-level host window.
struct X11Host {
  FakeHost host;
  Window frame = 0;

  void Start(Display* display, int x, int y) {
    frame = MappedHostWindow(display, x, y, 410, 485);
    host.Load();
    host.Open();
    host.Dispatch(effSetSampleRate, 0, 0, nullptr, 44100.0f);
    host.Dispatch(effSetBlockSize, 0, 64);
    host.Dispatch(effMainsChanged, 0, 1);
  }

  bool OpenEditor() { return host.Dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(frame)) == 1; }
  void CloseEditor() { host.Dispatch(effEditClose); }

  // What a host does while it waits: a process block (outgoing CC may wait for one) and idle.
  void Serve() {
    float in[2][64] = {}, out[2][64] = {};
    float* inputs[2] = {in[0], in[1]};
    float* outputs[2] = {out[0], out[1]};
    host.Effect()->processReplacing(host.Effect(), inputs, outputs, 64);
    host.Dispatch(effEditIdle);
  }

  // Reads what the editor thread records or changes: under the plug-in lock it holds then.
  template <typename Read>
  auto Locked(Read read) {
    QuenMarzelController* plugin = host.Controller();
    plugin->EnterLock();
    auto result = read();
    plugin->LeaveLock();
    return result;
  }

  IGraphicsWin* Editor() { return static_cast<IGraphicsWin*>(host.Controller()->GetEditor()); }
};

class X11Editor : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no X display: run the suite under xvfb-run";
    // A busy server may answer EAGAIN for a moment (its listen queue is full), and one whose
    // last client just left resets (ECONNRESET): neither is a fault.
    for (int attempt = 1; display_ == nullptr && attempt <= 20; ++attempt) {
      errno = 0;
      display_ = XOpenDisplay(nullptr);
      if (display_ == nullptr && errno != EAGAIN && errno != ECONNRESET) break;
      if (display_ == nullptr) std::this_thread::sleep_for(std::chrono::milliseconds(10 * attempt));
    }
    static const XErrorHandler installed = XSetErrorHandler(IgnoreVanishedWindows);
    (void)installed;
    ASSERT_NE(display_, nullptr) << "DISPLAY is set but the X server cannot be reached (errno " << errno << ")";
    int event = 0, error = 0, major = 0, minor = 0;
    ASSERT_TRUE(XTestQueryExtension(display_, &event, &error, &major, &minor)) << "the X server has no XTest";
    // Each test keeps its GuiScale.ini in a folder of its own inside the build folder.
    const char* data = std::getenv("XDG_DATA_HOME");
    if (data != nullptr) dataHome_ = data;
    std::string base = data != nullptr ? data : std::filesystem::current_path().string() + "/test-xdg/data";
    settings_ = base + "/x11-" + ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::filesystem::remove_all(settings_);
    std::filesystem::create_directories(settings_);
    setenv("XDG_DATA_HOME", settings_.c_str(), 1);
    if (const char* path = std::getenv("PATH")) path_ = path;
    // File dialogs: no desktop portal unless a test brings its fake one, and the dialogs open
    // in the test's folder.
    for (const char* name : kDialogVariables) {
      const char* value = std::getenv(name);
      savedVariables_.push_back(value != nullptr ? std::make_pair(true, std::string(value)) : std::make_pair(false, std::string()));
    }
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
    unsetenv("XDG_RUNTIME_DIR");
    setenv("XDG_DESKTOP_DIR", settings_.c_str(), 1);
    PointerTo(0, 0);  // nothing hovered
    first_.Start(display_, kFrameX, kFrameY);
  }

  void TearDown() override {
    setenv("PATH", path_.c_str(), 1);
    for (std::size_t i = 0; i < savedVariables_.size(); ++i) {
      if (savedVariables_[i].first)
        setenv(kDialogVariables[i], savedVariables_[i].second.c_str(), 1);
      else
        unsetenv(kDialogVariables[i]);
    }
    // The next test (or the next --gtest_repeat round) starts from the suite's own folder.
    if (dataHome_.empty())
      unsetenv("XDG_DATA_HOME");
    else
      setenv("XDG_DATA_HOME", dataHome_.c_str(), 1);
    if (display_ == nullptr) return;
    for (X11Host* host : {&first_, &second_})
      if (host->frame != 0) {
        if (host->Editor()->HasWindow()) host->CloseEditor();
        host->host.Close();
        XDestroyWindow(display_, host->frame);
      }
    XCloseDisplay(display_);
  }

  bool WaitFor(const std::function<bool()>& condition, X11Host& host) {
    for (int waited = 0; waited < kDeadlineMs; waited += 5) {
      if (condition()) return true;
      host.Serve();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return condition();
  }

  void PointerTo(int x, int y) {
    XTestFakeMotionEvent(display_, DefaultScreen(display_), x, y, CurrentTime);
    XFlush(display_);
  }
  void Button(bool press) {
    XTestFakeButtonEvent(display_, 1, press ? True : False, CurrentTime);
    XFlush(display_);
  }
  void Key(KeySym symbol) {
    KeyCode code = XKeysymToKeycode(display_, symbol);
    XTestFakeKeyEvent(display_, code, True, CurrentTime);
    XTestFakeKeyEvent(display_, code, False, CurrentTime);
    XFlush(display_);
  }
  // Editor coordinates to screen coordinates (the editor sits at the frame's corner).
  void PointerToEditor(int x, int y) { PointerTo(kFrameX + x, kFrameY + y); }
  // Lets the editor's thread take what was sent before the next step.
  void Settle() {
    XSync(display_, False);
    for (int i = 0; i < 4; ++i) {
      first_.Serve();
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }

  // Clicks the "Main Menu" button of the first editor; its popup window, or 0 when none came.
  Window OpenMainMenu(int x = 20) {
    PointerToEditor(x, 10);
    Settle();
    Button(true);
    Settle();
    Button(false);
    Window menu = 0;
    WaitFor([&] { return (menu = NewestForeignTopLevel(true)) != 0; }, first_);
    return menu;
  }

  // What the host window shows, as 0xRRGGBB words.
  std::vector<DWORD> Shown(Window window, int width, int height) {
    std::vector<DWORD> pixels;
    XImage* image = XGetImage(display_, window, 0, 0, width, height, AllPlanes, ZPixmap);
    if (image == nullptr) return pixels;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) pixels.push_back(static_cast<DWORD>(XGetPixel(image, x, y)) & 0xFFFFFF);
    XDestroyImage(image);
    return pixels;
  }

  // A message box's only button sits in its bottom-right corner.
  void ClickOkOf(Window box) {
    XWindowAttributes attributes;
    XGetWindowAttributes(display_, box, &attributes);
    PointerTo(attributes.x + attributes.width - 56, attributes.y + attributes.height - 29);
    Settle();
    Button(true);
    Button(false);
  }

  // The newest mapped top-level window the test did not make (a menu or a message box).
  Window NewestForeignTopLevel(bool overrideRedirect) {
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    Window found = 0;
    if (!XQueryTree(display_, DefaultRootWindow(display_), &root, &parent, &children, &count)) return 0;
    for (unsigned int i = 0; i < count; ++i) {
      XWindowAttributes attributes;
      if (children[i] == first_.frame || children[i] == second_.frame) continue;
      if (XGetWindowAttributes(display_, children[i], &attributes) && attributes.map_state == IsViewable &&
          (attributes.override_redirect != 0) == overrideRedirect)
        found = children[i];
    }
    if (children != nullptr) XFree(children);
    return found;
  }

  // Types plain text: lower-case letters, digits, '.', '-' and ' '.
  void Type(const std::string& text) {
    for (char c : text) Key(c == '.' ? XK_period : c == '-' ? XK_minus : c == ' ' ? XK_space : static_cast<KeySym>(c));
  }
  // Runs "Load Controller State" (3 down) or "Save Controller State" (4 down) from the menu.
  // Each click lands 10 pixels beside the last, so two quick ones never make a double click.
  void ChooseStateCommand(bool save) {
    menuClicks_ = (menuClicks_ + 1) % 2;
    ASSERT_NE(OpenMainMenu(20 + 10 * menuClicks_), 0u) << "no menu window";
    for (int i = 0; i < (save ? 4 : 3); ++i) Key(XK_Down);
    Key(XK_Return);
  }
  std::string Drive() {
    return first_.Locked([&] { return first_.host.ParamDisplay(kDriveParam); });
  }
  void SetDrive(float value) {
    first_.Locked([&] { first_.host.SetParameter(kDriveParam, value); return 0; });
  }
  bool Exists(const std::string& path) { return std::filesystem::exists(path); }

  static constexpr const char* kDialogVariables[] = {"DBUS_SESSION_BUS_ADDRESS", "XDG_RUNTIME_DIR", "XDG_DESKTOP_DIR"};
  std::vector<std::pair<bool, std::string>> savedVariables_;
  int menuClicks_ = 0;
  Display* display_ = nullptr;
  std::string settings_;
  std::string path_;
  std::string dataHome_;  // XDG_DATA_HOME as the test found it
  X11Host first_;
  X11Host second_;
};

// The headless layer's picture of a fresh instance in the same state, 0xRRGGBB words.
std::vector<DWORD> HeadlessPicture(const std::function<void(FakeHost&)>& state) {
  static const char kFrameClass[] = "X11TestHeadlessFrame";
  if (!QmcLayerIsClassRegistered(kFrameClass)) {
    WNDCLASSA cls = {};
    cls.lpfnWndProc = DefWindowProcA;
    cls.lpszClassName = kFrameClass;
    RegisterClassA(&cls);
  }
  HWND frame = CreateWindowExA(0, kFrameClass, "", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 640, 600, nullptr, nullptr,
                               nullptr, nullptr);
  FakeHost host;
  host.Load();
  host.Open();
  state(host);
  std::vector<DWORD> pixels;
  if (host.Dispatch(effEditOpen, 0, 0, frame) == 1) {
    QmcLayerAdvanceClock(8);
    HWND editor = static_cast<HWND>(host.Controller()->Editor()->NativeWindow());
    int width = 0, height = 0;
    const DWORD* shown = QmcLayerWindowPixels(editor, &width, &height);
    for (int i = 0; shown != nullptr && i < width * height; ++i) pixels.push_back(shown[i] & 0xFFFFFF);
    host.Dispatch(effEditClose);
  }
  host.Close();
  DestroyWindow(frame);
  return pixels;
}

int CountDifferent(const std::vector<DWORD>& a, const std::vector<DWORD>& b) {
  if (a.size() != b.size()) return -1;
  int different = 0;
  for (size_t i = 0; i < a.size(); ++i) different += a[i] != b[i];
  return different;
}

TEST_F(X11Editor, ShowsTheHeadlessPictureOfTheSameState) {
  auto state = [](FakeHost& host) { host.SetParameter(kFilterModeParam, 1.0f); };
  std::vector<DWORD> expected = HeadlessPicture(state);
  ASSERT_EQ(expected.size(), 410u * 485u);
  state(first_.host);
  ASSERT_TRUE(first_.OpenEditor());
  EXPECT_STREQ(first_.Editor()->BackendName(), "Windows GDI");
  std::vector<DWORD> shown;
  WaitFor([&] { return CountDifferent(shown = Shown(first_.frame, 410, 485), expected) == 0; }, first_);
  EXPECT_EQ(CountDifferent(shown, expected), 0) << "pixels differing from the headless picture (tolerance: none)";
}

TEST_F(X11Editor, DraggingASliderSendsItsCcToTheHost) {
  ASSERT_TRUE(first_.OpenEditor());
  Settle();
  VOZSliderControl* drive = SliderOf(first_.Editor(), kDriveParam);
  ASSERT_NE(drive, nullptr);
  // A press on the track beside the handle, then a drag to the track's last pixel.
  auto [left, right, middle] = first_.Locked([&] {
    return std::make_tuple(drive->Track().left, drive->Track().right,
                           (drive->Bounds().top + drive->Bounds().bottom) / 2);
  });
  first_.Locked([&] { first_.host.ClearRecords(); return 0; });
  PointerToEditor(left + 60, middle);
  Settle();
  Button(true);
  Settle();
  for (int x = left + 60; x < right - 1; x += 25) PointerToEditor(x, middle);
  PointerToEditor(right - 1, middle);
  Settle();
  Button(false);
  auto lastCcValue = [&] {
    return first_.Locked([&] {
      auto sent = first_.host.MidiBytes();
      return sent.empty() ? -1 : static_cast<int>(sent.back()[2]);
    });
  };
  EXPECT_TRUE(WaitFor([&] { return lastCcValue() == 127; }, first_)) << "last CC value " << lastCcValue();
  EXPECT_EQ(first_.host.ParamDisplay(kDriveParam), "127");
  auto sent = first_.Locked([&] { return first_.host.MidiBytes(); });
  ASSERT_FALSE(sent.empty());
  EXPECT_EQ(sent.back()[0], 0xB0);  // MIDI channel 1
}

TEST_F(X11Editor, TheCornerGripScalesTheEditorAndTellsTheHost) {
  ASSERT_TRUE(first_.OpenEditor());
  Settle();
  first_.Locked([&] { first_.host.ClearRecords(); return 0; });
  PointerToEditor(405, 480);
  Settle();
  Button(true);
  Settle();
  for (int step = 1; step <= 10; ++step) PointerToEditor(405 + step * 21, 480 + step * 24);  // to (615, 720)
  Settle();
  Button(false);
  auto lastSize = [&] {
    return first_.Locked([&] {
      std::pair<int, int> size{0, 0};
      for (const HostCall& call : first_.host.Calls())
        if (call.opcode == audioMasterSizeWindow) size = {call.index, static_cast<int>(call.value)};
      return size;
    });
  };
  // The pointer ends at (615, 720) in the editor: scale (615 + 720) / (410 + 485).
  const double scale = (615.0 + 720.0) / (410.0 + 485.0);
  const std::pair<int, int> expected{static_cast<int>(410 * scale), static_cast<int>(485 * scale)};
  EXPECT_TRUE(WaitFor([&] { return lastSize() == expected; }, first_))
      << "last size asked for: " << lastSize().first << " x " << lastSize().second;
  // The editor's own X window takes that size too; the screen thread resizes it after the
  // host has been told, so the test waits for it.
  auto windowSize = [&] {
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    std::pair<int, int> size{0, 0};
    if (XQueryTree(display_, first_.frame, &root, &parent, &children, &count) && count == 1) {
      XWindowAttributes attributes;
      if (XGetWindowAttributes(display_, children[0], &attributes)) size = {attributes.width, attributes.height};
    }
    if (children != nullptr) XFree(children);
    return size;
  };
  EXPECT_TRUE(WaitFor([&] { return windowSize() == expected; }, first_))
      << "editor window: " << windowSize().first << " x " << windowSize().second;
}

TEST_F(X11Editor, TheMainMenuOpensWithAClickAndRunsThePickedItem) {
  ASSERT_TRUE(first_.OpenEditor());
  Settle();
  first_.Locked([&] { first_.host.ClearRecords(); return 0; });
  const Window menu = OpenMainMenu();
  ASSERT_NE(menu, 0u) << "no menu window";
  // The row of "Transmit Controller State", from the menu the layer was given.
  char text[2048] = {0};
  QmcLayerLastPopupMenu(text, sizeof text);
  std::istringstream lines(text);
  int top = QMC_SCREEN_MENU_TOP, row = -1;
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("Transmit Controller State", 0) == 0) row = top;
    top += line == "-" ? QMC_SCREEN_MENU_SEPARATOR_HEIGHT : QMC_SCREEN_MENU_ITEM_HEIGHT;
  }
  ASSERT_GE(row, 0) << text;
  XWindowAttributes attributes;
  XGetWindowAttributes(display_, menu, &attributes);
  EXPECT_EQ(attributes.x, kFrameX + 3);  // below the button's left edge
  PointerTo(attributes.x + 30, attributes.y + row + QMC_SCREEN_MENU_ITEM_HEIGHT / 2);
  Settle();
  Button(true);
  Button(false);
  // Every parameter with a CC goes out once.
  auto count = [&] { return first_.Locked([&] { return first_.host.MidiBytes().size(); }); };
  EXPECT_TRUE(WaitFor([&] { return count() >= 24; }, first_)) << count() << " CC messages";
  EXPECT_TRUE(WaitFor([&] { return NewestForeignTopLevel(true) == 0; }, first_)) << "the menu stayed open";
}

TEST_F(X11Editor, AboutShowsAMessageBoxThatAClickCloses) {
  ASSERT_TRUE(first_.OpenEditor());
  Settle();
  int boxesBefore = QmcLayerMessageBoxCount();
  ASSERT_NE(OpenMainMenu(), 0u) << "no menu window";
  Key(XK_Up);  // the last item, "Transmit on Project/Preset Load"
  Key(XK_Up);  // "Follow the Unit"
  Key(XK_Up);  // the "MIDI Output" submenu
  Key(XK_Up);  // past the separator to About
  Key(XK_Return);
  Window box = 0;
  ASSERT_TRUE(WaitFor([&] { return (box = NewestForeignTopLevel(false)) != 0; }, first_)) << "no message box";
  char* name = nullptr;
  XFetchName(display_, box, &name);
  EXPECT_STREQ(name, "Plumvane's QUEN Marzel Controller v1.0.0");
  if (name != nullptr) XFree(name);
  ClickOkOf(box);
  EXPECT_TRUE(WaitFor([&] { return QmcLayerMessageBoxCount() == boxesBefore + 1; }, first_));
  EXPECT_EQ(QmcLayerLastMessageBox().answer, IDOK);
  EXPECT_TRUE(WaitFor([&] { return NewestForeignTopLevel(false) == 0; }, first_));
}

// A submenu opens in the menu's window in place of the items above it; its port is chosen.
TEST_F(X11Editor, TheMidiOutputSubmenuOpensAndChoosesAPort) {
  QmcLayerResetMidiPorts();
  QmcLayerAddMidiPort("X11 Test Port");
  ASSERT_TRUE(first_.OpenEditor());
  Settle();
  const Window menu = OpenMainMenu();
  ASSERT_NE(menu, 0u) << "no menu window";
  XWindowAttributes before;
  XGetWindowAttributes(display_, menu, &before);
  Key(XK_Up);     // "Transmit on Project/Preset Load"
  Key(XK_Up);     // "Follow the Unit"
  Key(XK_Up);     // "MIDI Output"
  Key(XK_Right);  // opens it, on its first item: "Through the host"
  auto height = [&] {
    XWindowAttributes now;
    return XGetWindowAttributes(display_, menu, &now) ? now.height : 0;
  };
  EXPECT_TRUE(WaitFor([&] { return height() != before.height; }, first_)) << "the submenu did not open";
  Key(XK_Down);  // the port
  Key(XK_Return);
  auto route = [&] {
    return first_.Locked([&] { return first_.host.Controller()->MidiOutput().Current().route; });
  };
  EXPECT_TRUE(WaitFor([&] { return route() == IMidiRoute::kPort; }, first_));
  EXPECT_EQ(first_.Locked([&] { return first_.host.Controller()->MidiOutput().Current().portName; }),
            "X11 Test Port");
  EXPECT_TRUE(WaitFor([&] { return NewestForeignTopLevel(true) == 0; }, first_)) << "the menu stayed open";
  first_.CloseEditor();
  first_.Locked([&] { first_.host.Controller()->MidiOutput().ChooseHost(); return 0; });
  QmcLayerResetMidiPorts();
}

// With no portal, zenity or kdialog, the layer's own dialog saves and loads: a typed name
// is saved with the extension added; Up picks the last line, the saved file, as files that do
// not match the pattern are not listed.
TEST_F(X11Editor, TheOwnFileDialogSavesAndLoadsTheStateBack) {
  setenv("PATH", settings_.c_str(), 1);  // a folder with no dialog program in it
  std::ofstream(settings_ + "/zz-notes.txt") << "not a state\n";
  SetDrive(1.0f);
  ASSERT_TRUE(first_.OpenEditor());
  Settle();
  const std::string driveSaved = Drive();
  const int dialogsBefore = QmcLayerFileDialogCount();
  ChooseStateCommand(true);
  ASSERT_TRUE(WaitFor([&] { return NewestForeignTopLevel(false) != 0; }, first_)) << "no file dialog";
  Settle();
  Type("saved");
  Key(XK_Return);
  ASSERT_TRUE(WaitFor([&] { return Exists(settings_ + "/saved.fxp"); }, first_)) << "nothing saved";
  EXPECT_TRUE(WaitFor([&] { return NewestForeignTopLevel(false) == 0; }, first_)) << "the dialog stayed open";
  EXPECT_EQ(QmcLayerFileDialogCount(), dialogsBefore + 1);

  SetDrive(0.0f);
  ASSERT_NE(Drive(), driveSaved);
  ChooseStateCommand(false);
  ASSERT_TRUE(WaitFor([&] { return NewestForeignTopLevel(false) != 0; }, first_)) << "no file dialog";
  Settle();
  Key(XK_Up);
  Key(XK_Return);
  EXPECT_TRUE(WaitFor([&] { return Drive() == driveSaved; }, first_)) << "the saved state was not loaded";
  EXPECT_TRUE(WaitFor([&] { return NewestForeignTopLevel(false) == 0; }, first_)) << "the dialog stayed open";

  // Escape cancels: nothing is loaded.
  SetDrive(0.0f);
  ChooseStateCommand(false);
  ASSERT_TRUE(WaitFor([&] { return NewestForeignTopLevel(false) != 0; }, first_)) << "no file dialog";
  Settle();
  Key(XK_Escape);
  EXPECT_TRUE(WaitFor([&] { return QmcLayerFileDialogCount() == dialogsBefore + 3; }, first_));
  EXPECT_NE(Drive(), driveSaved);
}

// With a portal on the session bus, the dialogs are its: the state is saved where its answer
// says (a URI, decoded) and loads back from there; its cancel loads nothing.
TEST_F(X11Editor, ThePortalChoosesTheFileWhenThereIsOne) {
  FakePortal portal;
  ASSERT_TRUE(portal.Start(settings_)) << "the private bus or the fake portal did not start";
  setenv("PATH", settings_.c_str(), 1);  // no dialog program either
  setenv("DBUS_SESSION_BUS_ADDRESS", portal.Address().c_str(), 1);
  SetDrive(1.0f);
  ASSERT_TRUE(first_.OpenEditor());
  Settle();
  const std::string driveSaved = Drive();
  portal.Answer("file://" + settings_ + "/portal%20state");
  ChooseStateCommand(true);
  ASSERT_TRUE(WaitFor([&] { return Exists(settings_ + "/portal state.fxp"); }, first_)) << "nothing saved";
  ASSERT_EQ(portal.Calls().size(), 1u);
  const FakePortal::Call save = portal.Calls()[0];
  EXPECT_EQ(save.method, "SaveFile");
  EXPECT_EQ(save.filterPattern, "*.fxp");
  EXPECT_EQ(save.parent.rfind("x11:", 0), 0u) << save.parent;

  SetDrive(0.0f);
  portal.Answer("");  // cancelled
  ChooseStateCommand(false);
  ASSERT_TRUE(WaitFor([&] { return portal.Calls().size() == 2; }, first_));
  EXPECT_EQ(portal.Calls()[1].method, "OpenFile");
  portal.Answer("file://" + settings_ + "/portal%20state.fxp");
  const std::string driveCancelled = Drive();
  ChooseStateCommand(false);
  EXPECT_TRUE(WaitFor([&] { return Drive() == driveSaved; }, first_)) << "the saved state was not loaded";
  EXPECT_NE(driveCancelled, driveSaved);
  EXPECT_EQ(NewestForeignTopLevel(false), 0u) << "a dialog of our own opened beside the portal";
}

// Only the portal may answer, and only as it documents: a Response another client on the bus
// sends on the request's path is not taken, and a Response of any other shape (a{ss}, a{su},
// "uris" one text or none, no results) is a cancel that says why, with nothing loaded and the
// host still running.
TEST_F(X11Editor, ThePortalsAnswerIsTakenOnlyFromThePortalAndOnlyWhenWellFormed) {
  FakePortal portal;
  ASSERT_TRUE(portal.Start(settings_)) << "the private bus or the fake portal did not start";
  setenv("PATH", settings_.c_str(), 1);
  setenv("DBUS_SESSION_BUS_ADDRESS", portal.Address().c_str(), 1);
  ASSERT_TRUE(first_.OpenEditor());
  Settle();
  auto saveAs = [&](float drive, const std::string& name) {
    SetDrive(drive);
    const std::size_t calls = portal.Calls().size();
    portal.Answer("file://" + settings_ + "/" + name);
    ChooseStateCommand(true);
    EXPECT_TRUE(WaitFor([&] { return Exists(settings_ + "/" + name); }, first_)) << name;
    EXPECT_TRUE(WaitFor([&] { return portal.Calls().size() == calls + 1; }, first_));
    return Drive();
  };
  const std::string forged = saveAs(0.25f, "forged.fxp");
  const std::string genuine = saveAs(1.0f, "genuine.fxp");
  ASSERT_NE(forged, genuine);

  SetDrive(0.0f);
  portal.AnswerAfterForgery("file://" + settings_ + "/forged.fxp", "file://" + settings_ + "/genuine.fxp");
  ChooseStateCommand(false);
  EXPECT_TRUE(WaitFor([&] { return Drive() == genuine; }, first_)) << "loaded " << Drive();
  EXPECT_NE(Drive(), forged) << "the forged Response was taken";

  using Shape = FakePortal::Shape;
  const struct {
    Shape shape;
    const char* says;
  } malformed[] = {
      {Shape::kUrisAsText, "its arguments are of type ua{ss}, not ua{sv}"},
      {Shape::kUrisAsNumber, "its arguments are of type ua{su}, not ua{sv}"},
      {Shape::kUrisVariantText, "its list of files is of type s, not as"},
      {Shape::kNoFiles, "its list of files is empty"},
      {Shape::kCodeOnly, "its arguments are of type u, not ua{sv}"},
  };
  for (const auto& bad : malformed) {
    SCOPED_TRACE(bad.says);
    SetDrive(0.0f);
    const std::string before = Drive();
    const int boxes = QmcLayerMessageBoxCount();
    portal.Answer("file://" + settings_ + "/genuine.fxp", bad.shape);
    ChooseStateCommand(false);
    Window box = 0;
    ASSERT_TRUE(WaitFor([&] { return (box = NewestForeignTopLevel(false)) != 0; }, first_)) << "no message box";
    ClickOkOf(box);
    ASSERT_TRUE(WaitFor([&] { return QmcLayerMessageBoxCount() == boxes + 1; }, first_));
    EXPECT_STREQ(QmcLayerLastMessageBox().caption, "File dialog");
    EXPECT_NE(std::strstr(QmcLayerLastMessageBox().text, bad.says), nullptr) << QmcLayerLastMessageBox().text;
    EXPECT_TRUE(WaitFor([&] { return NewestForeignTopLevel(false) == 0; }, first_));
    EXPECT_EQ(Drive(), before) << "a malformed answer loaded a file";
  }
}

// Without a portal (no session bus, or one without the portal on it), zenity and then kdialog
// are asked, each with an argument vector (no shell), starting in the dialog's folder with the
// state file pattern.
TEST_F(X11Editor, ZenityOrKdialogChoosesTheFileWithoutAPortal) {
  struct Case {
    const char* program;
    const char* saveArgument;
    const char* filterArgument;
    bool busWithoutPortal;
  };
  const Case cases[] = {
      {"zenity", "--save", "--file-filter=", false},
      {"kdialog", "--getsavefilename", "*.fxp|", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program);
    setenv("PATH", path_.c_str(), 1);  // dbus-daemon is found on the suite's own PATH
    FakePortal bus;
    if (c.busWithoutPortal) {
      ASSERT_TRUE(bus.Start(settings_, false)) << "the private bus did not start";
      setenv("DBUS_SESSION_BUS_ADDRESS", bus.Address().c_str(), 1);
    }
    const std::string bin = settings_ + "/bin-" + c.program;
    std::filesystem::create_directories(bin);
    const std::string answer = settings_ + "/by-" + c.program;
    std::ofstream(bin + "/" + c.program) << "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"${0%/*}/arguments\"\necho '" << answer
                                        << "'\n";
    std::filesystem::permissions(bin + "/" + c.program, std::filesystem::perms::owner_all);
    setenv("PATH", bin.c_str(), 1);
    ASSERT_TRUE(first_.OpenEditor());
    Settle();
    ChooseStateCommand(true);
    EXPECT_TRUE(WaitFor([&] { return Exists(answer + ".fxp"); }, first_)) << "nothing saved";
    std::ifstream file(bin + "/arguments");
    const std::string arguments((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_NE(arguments.find(std::string(c.saveArgument) + "\n"), std::string::npos) << arguments;
    EXPECT_NE(arguments.find(c.filterArgument), std::string::npos) << arguments;
    EXPECT_NE(arguments.find(settings_ + "/"), std::string::npos) << arguments;
    first_.CloseEditor();
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
  }
}

// The helper dialog is bounded: one that hangs is ended (with what it started) after its time
// limit and counts as a cancel, one that floods its output is ended at the output bound, and
// it gets only /dev/null, its answer pipe and the error output, not the host's other
// descriptors (here one left open without close-on-exec).
TEST_F(X11Editor, TheHelperDialogIsBoundedInTimeAndOutputAndGetsOnlyItsDescriptors) {
  setenv("PATH", path_.c_str(), 1);
  const std::string bin = settings_ + "/bin-bounded";
  std::filesystem::create_directories(bin);
  const std::string helper = bin + "/zenity";
  auto writeHelper = [&](const std::string& body, const char* start = "#!/bin/sh\nPATH=/usr/bin:/bin\n") {
    std::ofstream(helper) << start << body;
    std::filesystem::permissions(helper, std::filesystem::perms::owner_all);
  };
  const std::string leaked = settings_ + "/leaked-descriptor";
  const int leakedFd = ::open(leaked.c_str(), O_CREAT | O_WRONLY, 0600);  // no O_CLOEXEC, as a careless host's
  ASSERT_GE(leakedFd, 3);
  setenv("PATH", bin.c_str(), 1);
  ASSERT_TRUE(first_.OpenEditor());
  Settle();

  // The descriptors the helper has, each with what it leads to (the listing's own, a folder
  // under /proc, left out).
  writeHelper("import os\n"
              "names = sorted(os.listdir('/proc/self/fd'), key=int)\n"
              "seen = []\n"
              "for name in names:\n"
              "    try:\n"
              "        target = os.readlink('/proc/self/fd/' + name)\n"
              "    except OSError:\n"
              "        continue\n"
              "    if not target.startswith('/proc/'):\n"
              "        seen.append(name + '=' + target)\n"
              "open(os.path.dirname(__file__) + '/descriptors', 'w').write(' '.join(seen) + '\\n')\n"
              "print('" + settings_ + "/described')\n",
              "#!/usr/bin/python3\n");
  ChooseStateCommand(true);
  ASSERT_TRUE(WaitFor([&] { return Exists(settings_ + "/described.fxp"); }, first_)) << "nothing saved";
  std::ifstream listed(bin + "/descriptors");
  const std::string descriptors((std::istreambuf_iterator<char>(listed)), std::istreambuf_iterator<char>());
  std::istringstream words(descriptors);
  std::vector<std::string> numbers;
  for (std::string word; words >> word;) numbers.push_back(word.substr(0, word.find('=')));
  EXPECT_EQ(numbers, (std::vector<std::string>{"0", "1", "2"})) << descriptors;
  EXPECT_NE(descriptors.find("0=/dev/null"), std::string::npos) << descriptors;
  EXPECT_NE(descriptors.find("1=pipe:"), std::string::npos) << descriptors;
  EXPECT_EQ(descriptors.find(leaked), std::string::npos) << descriptors;

  // Hangs, with a child of its own: both are ended once the limit has passed; nothing saved.
  QmcLayerSetHelperTimeLimit(300);
  writeHelper("echo $$ > \"${0%/*}/helper.pid\"\nsleep 1000 &\necho $! > \"${0%/*}/sleeper.pid\"\nwait\n"
              "echo '" + settings_ + "/hung'\n");
  auto pidIn = [&](const std::string& name) {
    pid_t pid = 0;
    std::ifstream(bin + "/" + name) >> pid;
    return pid;
  };
  auto gone = [](pid_t pid) { return pid > 0 && ::kill(pid, 0) != 0 && errno == ESRCH; };
  const int dialogs = QmcLayerFileDialogCount();
  ChooseStateCommand(true);
  ASSERT_TRUE(WaitFor([&] { return QmcLayerFileDialogCount() == dialogs + 1; }, first_)) << "the dialog never ended";
  EXPECT_TRUE(WaitFor([&] { return gone(pidIn("helper.pid")) && gone(pidIn("sleeper.pid")); }, first_))
      << "the helper or its child is still running";
  EXPECT_FALSE(Exists(settings_ + "/hung.fxp"));

  // Floods its output with one path after another: ended at the bound, nothing saved.
  QmcLayerSetHelperTimeLimit(0);
  writeHelper("echo $$ > \"${0%/*}/helper.pid\"\nexec yes '" + settings_ + "/flooded'\n");
  ChooseStateCommand(true);
  ASSERT_TRUE(WaitFor([&] { return QmcLayerFileDialogCount() == dialogs + 2; }, first_)) << "the dialog never ended";
  EXPECT_TRUE(WaitFor([&] { return gone(pidIn("helper.pid")); }, first_)) << "the flooding helper is still running";
  EXPECT_FALSE(Exists(settings_ + "/flooded.fxp"));
  ::close(leakedFd);
}

TEST_F(X11Editor, TypingIntoTheValueBoxSetsTheParameter) {
  ASSERT_TRUE(first_.OpenEditor());
  Settle();
  VOZSliderControl* drive = SliderOf(first_.Editor(), kDriveParam);
  IBounds value = first_.Locked([&] { return drive->ValueArea(); });
  PointerToEditor(value.left + 10, (value.top + value.bottom) / 2);
  Settle();
  Button(true);
  Button(false);
  ASSERT_TRUE(WaitFor([&] { return first_.Locked([&] { return first_.Editor()->EntryBox() != nullptr; }); }, first_));
  Key(XK_6);
  Key(XK_x);  // refused: Drive takes digits only
  Key(XK_4);
  Key(XK_Return);
  EXPECT_TRUE(WaitFor([&] { return first_.host.ParamDisplay(kDriveParam) == "64"; }, first_))
      << first_.host.ParamDisplay(kDriveParam);
  EXPECT_TRUE(WaitFor([&] { return first_.Locked([&] { return first_.Editor()->EntryBox() == nullptr; }); }, first_));
}

TEST_F(X11Editor, OpensAndClosesFiftyTimesWithTwoInstances) {
  second_.Start(display_, kFrameX + 500, kFrameY);
  const int windowsBefore = QmcLayerWindowCount();
  auto painted = [&](X11Host& host) {
    std::vector<DWORD> corner = Shown(host.frame, 4, 4);  // the white panel, not X's black
    return !corner.empty() && corner[0] == 0xFFFFFF;
  };
  for (int round = 0; round < 50; ++round) {
    ASSERT_TRUE(first_.OpenEditor()) << "round " << round;
    ASSERT_TRUE(second_.OpenEditor()) << "round " << round;
    ASSERT_TRUE(WaitFor([&] { return painted(first_) && painted(second_); }, first_)) << "round " << round;
    first_.CloseEditor();
    second_.CloseEditor();
    XSync(display_, False);
    for (X11Host* host : {&first_, &second_}) {
      Window root = 0, parent = 0, *children = nullptr;
      unsigned int count = 0;
      XQueryTree(display_, host->frame, &root, &parent, &children, &count);
      if (children != nullptr) XFree(children);
      ASSERT_EQ(count, 0u) << "an editor window stayed in the host window, round " << round;
    }
  }
  EXPECT_EQ(QmcLayerWindowCount(), windowsBefore);
  EXPECT_FALSE(QmcLayerIsClassRegistered(IGraphicsWin::kWindowClass));
}

}  // namespace
