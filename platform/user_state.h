// Shared state of the window half of the layer: the window list, classes, the message
// queue, timers, menus and input state. Internal to platform/user_*.cpp.
#pragma once

#include <windows.h>
#include "qmc_layer.h"

#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace qmcuser {

// A set of rectangles with no overlap; its bounding box is what GetUpdateRect reports.
class InvalidArea {
 public:
  void Add(const RECT& r);
  void Subtract(const RECT& r);
  void Clear() { rects_.clear(); }
  bool Empty() const { return rects_.empty(); }
  RECT Bounds() const;

 private:
  std::vector<RECT> rects_;
};

struct WindowClass {
  std::string name;
  UINT style = 0;
  WNDPROC proc = nullptr;
  HINSTANCE instance = nullptr;
  HCURSOR cursor = nullptr;
  bool builtIn = false;
};

struct Timer {
  UINT_PTR id = 0;
  UINT periodMs = 0;
  DWORD dueAt = 0;
  bool queued = false;  // one WM_TIMER at a time per timer, as Windows coalesces them
};

struct Surface;  // the window's pixels; see user_paint.cpp
class ScreenLoop;  // shows a window on a real screen; see screen_backend.h

struct Window {
  HWND handle = nullptr;
  std::string className;
  bool unicode = false;  // text messages take UTF-16 (EDIT boxes, W windows)
  WNDPROC proc = nullptr;
  LONG_PTR userData = 0;
  DWORD style = 0;
  DWORD exStyle = 0;
  HWND parent = nullptr;
  HINSTANCE instance = nullptr;
  LONG_PTR id = 0;
  int x = 0, y = 0, width = 0, height = 0;  // in the parent's client area, or the screen
  std::u16string text;
  bool topmost = false;
  bool trackLeave = false;
  bool destroying = false;
  InvalidArea invalid;
  std::vector<Timer> timers;
  std::shared_ptr<Surface> surface;
  std::shared_ptr<ScreenLoop> screen;  // set for windows shown on a real screen, children too
  // EDIT box state.
  int editLimit = 0x7FFE;
  int selStart = 0, selEnd = 0;
  HFONT font = nullptr;
};

struct MenuItem {
  UINT flags = 0;
  UINT_PTR id = 0;
  std::string text;
  HMENU submenu = nullptr;
};

struct Menu {
  std::vector<MenuItem> items;
};

struct State {
  std::recursive_mutex mutex;
  std::map<std::string, WindowClass> classes;
  std::map<HWND, std::unique_ptr<Window>> windows;
  std::vector<HWND> creationOrder;  // z-order of top-level windows for EnumWindows
  std::deque<MSG> queue;
  std::map<HMENU, Menu> menus;
  uintptr_t nextHandle = 0x1000;
  DWORD clockMs = 0;
  HWND focus = nullptr;
  HWND capture = nullptr;
  POINT cursor = {0, 0};
  int cursorShowCount = 0;
  int cursorId = 32512;
  bool keysDown[256] = {};
  std::deque<int> menuScript;
  int popupCount = 0;
  std::string lastPopup;
  POINT lastPopupPosition = {0, 0};
  RECT workArea = {0, 0, 1920, 1040};
  int dpiX = 96, dpiY = 96;
  HDC screenDc = nullptr;
};

State& Layer();
using Lock = std::lock_guard<std::recursive_mutex>;

Window* Find(HWND handle);  // null for anything that is not a live window
HWND NewHandle();
POINT ClientOrigin(const Window& window);  // screen position of the client area's corner
LRESULT Deliver(HWND handle, UINT message, WPARAM wParam, LPARAM lParam, bool fromUnicode);
void RegisterBuiltInClasses();
LRESULT CALLBACK EditProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void DropSurface(Window& window);
// The painted pixels of a window (0xAARRGGBB, `stride` words per row) or null (layer lock held).
const DWORD* SurfaceRows(Window& window, int* width, int* height, int* stride);
// Fills a rectangle of the window's surface with a 0xAARRGGBB colour (layer lock held).
void FillSurface(Window& window, const RECT& area, DWORD colour);

// Messages and timers per owner: `loop` null stands for the headless windows (those run by
// QmcLayerPump and the test clock), else for the windows of that screen loop.
// A timer due within `earlyMs` counts as due (a host's loop may fire its own timer a little early).
void QueueDueTimersOf(const ScreenLoop* loop, int earlyMs = 0);
bool TakeMessageFor(const ScreenLoop* loop, MSG* msg);
int PaintInvalidWindowsOf(const ScreenLoop* loop);
// Milliseconds until the loop's next timer falls due, at most `longest`; 0 when one is due
// or a message waits.
int MsUntilNextTimerOf(const ScreenLoop* loop, int longest);
// The shortest period of the loop's timers, at most `longest`.
int ShortestTimerPeriodOf(const ScreenLoop* loop, int longest);
// The clock a window's timers run on: the test clock, or real time on a screen.
DWORD ClockOf(const Window& window);

std::u16string Utf8ToUtf16(const std::string& text);
std::string Utf16ToUtf8(const std::u16string& text);

}  // namespace qmcuser
