// Guards the window half of the Linux layer: hierarchy, messages, timers, painting, menus, EDIT.
#include <gtest/gtest.h>
#include <windows.h>

#include "qmc_layer.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

// These tests call the Win32 window functions and compare the resulting handles, rectangles,
// pixels and messages with fixed expectations. Each test starts from a reset layer with a visible
// top window and one child, both of a class whose procedure logs its messages in g_messages before
// default handling. That log is shared, so a test clears it when earlier messages would disturb a
// count. Time, painting and menu choices are driven by the tests themselves, through the layer's
// clock, pump and scripted command.
struct Recorded {
  HWND window;
  UINT message;
  WPARAM wParam;
};
std::vector<Recorded> g_messages;

LRESULT CALLBACK RecordingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  g_messages.push_back({window, message, wParam});
  return DefWindowProcA(window, message, wParam, lParam);
}

// Counts over all windows of the test class, not just one. Each comparison adds 0 or 1.
int CountOf(UINT message) {
  int n = 0;
  for (const Recorded& m : g_messages) n += m.message == message;
  return n;
}

class LayerWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    // The reset comes first because the class name is registered again for every test, and Win32
    // answers 0 for a name that is already taken.
    QmcLayerResetUser();
    g_messages.clear();
    WNDCLASSA cls = {};
    cls.lpfnWndProc = RecordingProc;
    cls.lpszClassName = "TestHost";
    ASSERT_NE(RegisterClassA(&cls), 0);
    top_ = CreateWindowExA(0, "TestHost", "top", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 50, 800, 600, nullptr,
                           nullptr, nullptr, nullptr);
    child_ = CreateWindowExA(0, "TestHost", "child", WS_CHILD | WS_VISIBLE, 10, 20, 500, 400, top_, nullptr,
                             nullptr, nullptr);
  }
  void TearDown() override { QmcLayerResetUser(); }

  HWND top_ = nullptr;
  HWND child_ = nullptr;
};

TEST_F(LayerWindow, HierarchyAndGeometryFollowTheParents) {
  HWND grandchild = CreateWindowExA(0, "TestHost", "", WS_CHILD, 5, 6, 50, 40, child_, nullptr, nullptr, nullptr);
  EXPECT_EQ(GetAncestor(grandchild, GA_ROOT), top_);
  EXPECT_EQ(GetAncestor(grandchild, GA_PARENT), child_);
  EXPECT_EQ(GetParent(grandchild), child_);
  RECT r;
  // Origins add up through the parents: 100 + 10 + 5 = 115 across and 50 + 20 + 6 = 76 down. The
  // top window's caption and border add nothing.
  ASSERT_TRUE(GetWindowRect(grandchild, &r));
  EXPECT_EQ(r.left, 115);
  EXPECT_EQ(r.top, 76);
  EXPECT_EQ(r.right, 165);
  EXPECT_EQ(r.bottom, 116);
  // Relative to the origin (115, 76) this is (5, 4).
  POINT p = {120, 80};
  ASSERT_TRUE(ScreenToClient(grandchild, &p));
  EXPECT_EQ(p.x, 5);
  EXPECT_EQ(p.y, 4);

  // SWP_NOMOVE makes the call ignore the 0, 0 position, so only the size changes.
  ASSERT_TRUE(SetWindowPos(child_, nullptr, 0, 0, 550, 420, SWP_NOMOVE | SWP_NOZORDER));
  GetWindowRect(child_, &r);
  EXPECT_EQ(r.right - r.left, 550);
  // The log still holds everything since SetUp, so this also shows that creating the windows
  // logged no WM_SIZE.
  EXPECT_EQ(CountOf(WM_SIZE), 1);

  ASSERT_TRUE(SetWindowPos(top_, HWND_TOPMOST, 100, 50, 800, 600, SWP_SHOWWINDOW));
  EXPECT_TRUE(QmcLayerIsTopmost(top_));
}

TEST_F(LayerWindow, ForeignHandlesAreRefused) {
  HWND bogus = reinterpret_cast<HWND>(static_cast<uintptr_t>(0xDEAD0));
  RECT r;
  EXPECT_FALSE(IsWindow(bogus));
  EXPECT_FALSE(GetWindowRect(bogus, &r));
  EXPECT_EQ(SendMessageA(bogus, WM_USER, 0, 0), 0);
  EXPECT_FALSE(PostMessageA(bogus, WM_USER, 0, 0));
  EXPECT_EQ(CreateWindowExA(0, "TestHost", "", WS_CHILD, 0, 0, 1, 1, bogus, nullptr, nullptr, nullptr), nullptr);
  EXPECT_EQ(CreateWindowExA(0, "NoSuchClass", "", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr), nullptr);
  EXPECT_FALSE(DestroyWindow(bogus));
}

TEST_F(LayerWindow, DestroyingAParentDestroysItsChildrenAndTheirTimers) {
  ASSERT_EQ(SetTimer(child_, 2, 8, nullptr), 2u);
  int before = QmcLayerWindowCount();
  ASSERT_TRUE(DestroyWindow(child_));
  EXPECT_EQ(QmcLayerWindowCount(), before - 1);
  EXPECT_FALSE(UnregisterClassA("NoSuchClass", nullptr));
  g_messages.clear();
  // A surviving 8 ms timer would fire 12 times in this span, the last time at 96.
  QmcLayerAdvanceClock(100);
  EXPECT_EQ(CountOf(WM_TIMER), 0);
}

TEST_F(LayerWindow, TimersFireOnlyWhenTheClockAdvances) {
  SetTimer(child_, 2, 8, nullptr);
  QmcLayerPump();
  EXPECT_EQ(CountOf(WM_TIMER), 0);
  QmcLayerAdvanceClock(7);
  EXPECT_EQ(CountOf(WM_TIMER), 0);
  QmcLayerAdvanceClock(33);  // due at 8, 16, 24, 32, 40
  // Every tick that fell due is delivered, whereas Windows itself merges overdue ticks of a timer
  // into one message.
  EXPECT_EQ(CountOf(WM_TIMER), 5);
  KillTimer(child_, 2);
  QmcLayerAdvanceClock(100);
  EXPECT_EQ(CountOf(WM_TIMER), 5);
}

TEST_F(LayerWindow, PeekTakesPostedMessagesByWindowAndFilter) {
  PostMessageA(top_, WM_USER, 1, 0);
  PostMessageA(child_, WM_COMMAND, 7, 0);
  MSG msg;
  // The filter excludes the WM_USER posted to top_, and the child's WM_COMMAND is not found
  // through its parent.
  EXPECT_FALSE(PeekMessageA(&msg, top_, WM_COMMAND, WM_COMMAND, PM_REMOVE));
  ASSERT_TRUE(PeekMessageA(&msg, child_, WM_COMMAND, WM_COMMAND, PM_REMOVE));
  EXPECT_EQ(msg.wParam, 7u);
  EXPECT_FALSE(PeekMessageA(&msg, child_, WM_COMMAND, WM_COMMAND, PM_REMOVE));
  EXPECT_EQ(QmcLayerPump(), 1 + 2);  // the posted WM_USER, then the two windows' first paint
}

TEST_F(LayerWindow, UpdateRectIsTheBoundOfWhatIsStillInvalid) {
  // Without this the windows would still be wholly invalid from their creation, and the small
  // rectangles below would not show.
  QmcLayerPump();  // first paint of both windows
  RECT r;
  EXPECT_FALSE(GetUpdateRect(child_, &r, FALSE));
  RECT dirty = {10, 20, 110, 60};
  InvalidateRect(child_, &dirty, FALSE);
  // Rows 20 to 29 become valid across the full width, so the bound shrinks to rows 30 to 59.
  RECT band = {10, 20, 110, 30};  // removes a full-width band at the top
  ValidateRect(child_, &band);
  ASSERT_TRUE(GetUpdateRect(child_, &r, FALSE));
  EXPECT_EQ(r.top, 30);
  EXPECT_EQ(r.bottom, 60);
  RECT hole = {40, 40, 50, 50};  // a hole inside leaves the bound as it was
  ValidateRect(child_, &hole);
  ASSERT_TRUE(GetUpdateRect(child_, &r, FALSE));
  EXPECT_EQ(r.left, 10);
  EXPECT_EQ(r.right, 110);
  PAINTSTRUCT paint;
  // BeginPaint reports the remaining bound in rcPaint and marks it valid, which is why no update
  // rectangle is left afterwards.
  ASSERT_NE(BeginPaint(child_, &paint), nullptr);
  EXPECT_EQ(paint.rcPaint.top, 30);
  EndPaint(child_, &paint);
  EXPECT_FALSE(GetUpdateRect(child_, &r, FALSE));
}

TEST_F(LayerWindow, FocusMovesWithKillAndSetFocusMessages) {
  SetFocus(top_);
  // Drops the messages of the first SetFocus, so the log holds just the change from top_ to
  // child_: first the loser, then the winner.
  g_messages.clear();
  EXPECT_EQ(SetFocus(child_), top_);
  ASSERT_EQ(g_messages.size(), 2u);
  EXPECT_EQ(g_messages[0].message, static_cast<UINT>(WM_KILLFOCUS));
  EXPECT_EQ(g_messages[0].window, top_);
  EXPECT_EQ(g_messages[1].message, static_cast<UINT>(WM_SETFOCUS));
  EXPECT_EQ(GetFocus(), child_);
}

TEST_F(LayerWindow, PopupMenuAnswersWithTheScriptedCommand) {
  HMENU sub = CreatePopupMenu();
  AppendMenuA(sub, MF_STRING, 5, "inner");
  HMENU menu = CreatePopupMenu();
  AppendMenuA(menu, MF_STRING | MF_CHECKED, 0, "first");
  AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
  // With MF_POPUP the id argument carries the submenu's handle, and the submenu then belongs to
  // this menu.
  AppendMenuA(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), "more");
  AppendMenuA(menu, MF_STRING | MF_GRAYED, 3, "grey");

  // The choice must be set before the menu is tracked, and it serves one call only. Command 5 sits
  // in the submenu, so nested items can be chosen too.
  QmcLayerScriptMenuChoice(5);
  ASSERT_TRUE(TrackPopupMenu(menu, TPM_LEFTBUTTON, 30, 40, 0, child_, nullptr));
  char text[256];
  QmcLayerLastPopupMenu(text, sizeof text);
  EXPECT_STREQ(text, "first [checked] #0\n-\n> more\n  inner #5\ngrey [grayed] #3\n");
  MSG msg;
  ASSERT_TRUE(PeekMessageA(&msg, child_, WM_COMMAND, WM_COMMAND, PM_REMOVE));
  EXPECT_EQ(LOWORD(msg.wParam), 5);

  ASSERT_TRUE(TrackPopupMenu(menu, TPM_LEFTBUTTON, 30, 40, 0, child_, nullptr));  // nothing scripted
  EXPECT_FALSE(PeekMessageA(&msg, child_, WM_COMMAND, WM_COMMAND, PM_REMOVE));
  // Counts menus shown, whether or not anything was chosen. The submenu does not count separately.
  EXPECT_EQ(QmcLayerPopupCount(), 2);
  EXPECT_TRUE(DestroyMenu(menu));
  EXPECT_FALSE(DestroyMenu(sub));  // went with its parent menu
}

// A resized window keeps what it showed at the top left and is black wherever it grew,
// also where it shows again after shrinking; its DC handle survives every resize.
TEST_F(LayerWindow, ResizedSurfaceKeepsItsPixelsAndBlackensWhatItExposes) {
  constexpr DWORD kWhite = 0xFFFFFFFFu, kBlack = 0xFF000000u;
  BITMAPINFO info = {};
  // The negative height makes the bitmap top-down, so its first row in memory is the top one.
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), 500, -400, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  HBITMAP dib = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  ASSERT_NE(dib, nullptr);
  std::fill_n(static_cast<DWORD*>(bits), 500 * 400, kWhite);
  HDC memory = CreateCompatibleDC(nullptr);
  HGDIOBJ previous = SelectObject(memory, dib);
  auto resize = [&](int width, int height) {  // and paint, which sizes the surface
    ASSERT_TRUE(SetWindowPos(child_, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER));
    QmcLayerPump();
  };
  // A point outside the surface gives 0, which equals neither colour because both have their top
  // byte set. A missing surface therefore cannot pass for black.
  auto pixel = [&](int x, int y) {
    int width = 0, height = 0;
    const DWORD* pixels = QmcLayerWindowPixels(child_, &width, &height);
    return pixels != nullptr && x < width && y < height ? pixels[static_cast<size_t>(y) * width + x] : 0u;
  };

  // The handle is kept through all the resizes that leave the window with an area, and each later
  // GetDC must return this same one.
  HDC window = GetDC(child_);
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(BitBlt(window, 0, 0, 500, 400, memory, 0, 0, SRCCOPY));
  resize(300, 200);
  EXPECT_EQ(GetDC(child_), window);
  int width = 0, height = 0;
  ASSERT_NE(QmcLayerWindowPixels(child_, &width, &height), nullptr);
  EXPECT_EQ(width, 300);
  EXPECT_EQ(height, 200);
  resize(600, 450);  // beyond the first block
  EXPECT_EQ(GetDC(child_), window);
  // The shrink kept 300 x 200 pixels, so (299, 199) is the last white one and its neighbours at x
  // = 300 or y = 200 are black.
  const struct {
    int x, y;
    DWORD expected;
  } grown[] = {{0, 0, kWhite}, {299, 199, kWhite}, {300, 0, kBlack}, {0, 200, kBlack},
               {450, 300, kBlack},  // white before the shrink, exposed again
               {599, 449, kBlack}};
  for (const auto& c : grown) EXPECT_EQ(pixel(c.x, c.y), c.expected) << c.x << "," << c.y;

  // Within the block: paint it all, shrink, grow back part of the way.
  ASSERT_TRUE(BitBlt(window, 100, 50, 500, 400, memory, 0, 0, SRCCOPY));  // clipped at 600 x 450
  // White now starts at (100, 50), so the corner kept at 120 x 60 ends with white at (119, 59).
  // After growing, (120, 59) would still be white if old pixels were merely uncovered.
  resize(120, 60);
  resize(400, 300);
  EXPECT_EQ(GetDC(child_), window);
  const struct {
    int x, y;
    DWORD expected;
  } regrown[] = {{119, 59, kWhite}, {120, 59, kBlack}, {119, 60, kBlack}, {399, 299, kBlack}};
  for (const auto& c : regrown) EXPECT_EQ(pixel(c.x, c.y), c.expected) << c.x << "," << c.y;

  // An empty window has no DC; growing again shows black only.
  resize(0, 0);
  EXPECT_EQ(GetDC(child_), nullptr);
  resize(50, 40);
  ASSERT_NE(GetDC(child_), nullptr);
  EXPECT_EQ(pixel(0, 0), kBlack);
  EXPECT_EQ(pixel(49, 39), kBlack);

  // GDI does not delete a bitmap that is still selected into a DC, so the old one goes back first.
  SelectObject(memory, previous);
  DeleteObject(dib);
  DeleteDC(memory);
}

// The EDIT control's own procedure. It must be set before DigitsOnly receives a message that it
// passes on.
WNDPROC g_savedEditProc = nullptr;
LRESULT CALLBACK DigitsOnly(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // Backspace also arrives as WM_CHAR, so it needs its own exemption from the digit check.
  if (message == WM_CHAR && wParam != VK_BACK && (wParam < '0' || wParam > '9')) return 0;
  return CallWindowProcA(g_savedEditProc, window, message, wParam, lParam);
}

TEST_F(LayerWindow, EditBoxTypesWithinItsLimitThroughAReplacedProcedure) {
  HWND box = CreateWindowExW(0, u"EDIT", u"12.5", WS_CHILD | WS_VISIBLE | ES_MULTILINE, 0, 0, 80, 16, child_,
                             reinterpret_cast<HMENU>(99), nullptr, nullptr);
  ASSERT_NE(box, nullptr);
  SendMessageA(box, EM_LIMITTEXT, 4, 0);
  // Selects all the text, so the first accepted digit replaces "12.5". Without the selection the
  // box would already be full at 4 characters and take no digit.
  SendMessageA(box, EM_SETSEL, 0, -1);
  g_savedEditProc = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(box, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(DigitsOnly)));
  for (char c : std::string("-1234x5")) SendMessageA(box, WM_CHAR, static_cast<WPARAM>(c), 0);
  char text[16];
  SendMessageA(box, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text));
  EXPECT_STREQ(text, "1234");  // '-' and 'x' refused, '5' over the limit
  SendMessageA(box, WM_CHAR, VK_BACK, 0);
  WCHAR wide[16];
  // The size is given in characters, and the result leaves out the terminating zero: 3 for "123".
  EXPECT_EQ(SendMessageW(box, WM_GETTEXT, 16, reinterpret_cast<LPARAM>(wide)), 3);
  EXPECT_EQ(std::u16string(wide), u"123");
  // For a child window the menu argument of CreateWindowExW is the control's id.
  EXPECT_EQ(GetWindowLongPtrA(box, GWLP_ID), 99);
  DestroyWindow(child_);
  EXPECT_FALSE(IsWindow(box));
}

}  // namespace
