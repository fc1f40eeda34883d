// Window rectangles, the window hierarchy, placement, enumeration and the screen description.
#include "platform/screen_backend.h"
#include "platform/user_state.h"

#include <strings.h>
#include <unistd.h>

#include <algorithm>

using namespace qmcuser;

namespace {

// Starts the rectangle at the client origin and uses the stored size unchanged, so windows have no
// frame or caption: GetWindowRect and GetClientRect give the same width and height.
RECT ScreenRect(const Window& window) {
  POINT origin = ClientOrigin(window);
  return {origin.x, origin.y, origin.x + window.width, origin.y + window.height};
}

}  // namespace

extern "C" {

HWND WINAPI GetParent(HWND handle) {
  Lock lock(Layer().mutex);
  Window* window = Find(handle);
  return window != nullptr ? window->parent : nullptr;
}

// Children of a parent in creation order (top-level windows when parent is null), after
// childAfter, matching the class name and the title when given.
HWND WINAPI FindWindowExA(HWND parent, HWND childAfter, LPCSTR className, LPCSTR windowName) {
  Lock lock(Layer().mutex);
  // A parent that is given but unknown finds nothing, instead of falling back to the top-level
  // windows.
  if (parent != nullptr && Find(parent) == nullptr) return nullptr;
  bool passed = childAfter == nullptr;
  for (auto& entry : Layer().windows) {  // handles grow with creation order
    Window& window = *entry.second;
    if (window.destroying || window.parent != parent) continue;
    // Skips up to and including childAfter, so passing the last result continues the search behind
    // it. If childAfter is not a live child of this parent it is never met, and the result is
    // null.
    if (!passed) {
      passed = entry.first == childAfter;
      continue;
    }
    // Class names are compared without regard to case, while titles must match exactly as UTF-8.
    if (className != nullptr && strcasecmp(window.className.c_str(), className) != 0) continue;
    if (windowName != nullptr && Utf16ToUtf8(window.text) != windowName) continue;
    return entry.first;
  }
  return nullptr;
}

// GA_PARENT gives the direct parent, which may be null. Any other flag climbs to the root first.
HWND WINAPI GetAncestor(HWND handle, UINT flags) {
  Lock lock(Layer().mutex);
  Window* window = Find(handle);
  if (window == nullptr) return nullptr;
  if (flags == GA_PARENT) return window->parent;
  // The root is the window whose chain of child styles ends: a top-level window.
  while ((window->style & WS_CHILD) && Find(window->parent) != nullptr) window = Find(window->parent);
  // The root search stops at a window without WS_CHILD; this one goes on through the parents
  // whatever their style. For a popup whose parent is a main window, the root is the popup itself
  // and the root owner is the main window.
  if (flags == GA_ROOTOWNER) {
    while (Find(window->parent) != nullptr) window = Find(window->parent);
  }
  return window->handle;
}

BOOL WINAPI GetWindowRect(HWND handle, LPRECT rect) {
  Lock lock(Layer().mutex);
  Window* window = Find(handle);
  if (window == nullptr || rect == nullptr) return FALSE;
  *rect = ScreenRect(*window);
  return TRUE;
}

BOOL WINAPI GetClientRect(HWND handle, LPRECT rect) {
  Lock lock(Layer().mutex);
  Window* window = Find(handle);
  if (window == nullptr || rect == nullptr) return FALSE;
  *rect = {0, 0, window->width, window->height};
  return TRUE;
}

// Changes the window under the lock, then tells the screen and the window procedure after
// releasing it, so a handler can call back into the layer or destroy the window. Messages go out
// only for a real change: setting the same position and size again sends nothing.
BOOL WINAPI SetWindowPos(HWND handle, HWND insertAfter, int x, int y, int width, int height, UINT flags) {
  bool resized = false, moved = false;
  int newWidth = 0, newHeight = 0, newX = 0, newY = 0;
  std::shared_ptr<ScreenLoop> screen;
  {
    Lock lock(Layer().mutex);
    Window* window = Find(handle);
    if (window == nullptr) return FALSE;
    if (!(flags & SWP_NOMOVE) && (window->x != x || window->y != y)) {
      window->x = x;
      window->y = y;
      moved = true;
    }
    if (!(flags & SWP_NOSIZE)) {
      // Negative sizes become zero before the comparison, so the stored size is never made
      // negative here.
      width = std::max(width, 0);
      height = std::max(height, 0);
      if (window->width != width || window->height != height) {
        window->width = width;
        window->height = height;
        // A resize marks the whole new area for painting; a mere move leaves the invalid area
        // alone.
        window->invalid.Add({0, 0, width, height});
        resized = true;
      }
    }
    if (!(flags & SWP_NOZORDER)) {
      // Of the stacking order only the topmost flag is kept. Any other insertAfter value, null
      // included, leaves it unchanged.
      if (insertAfter == HWND_TOPMOST) window->topmost = true;
      if (insertAfter == HWND_NOTOPMOST) window->topmost = false;
    }
    if (flags & SWP_SHOWWINDOW) window->style |= WS_VISIBLE;
    // Taken from the window rather than the arguments, because with SWP_NOMOVE or SWP_NOSIZE the
    // matching arguments do not count.
    newWidth = window->width;
    newHeight = window->height;
    newX = window->x;
    newY = window->y;
    screen = window->screen;
  }
  // The shared pointer copied under the lock keeps the loop object alive during this call. The
  // screen is placed before the window hears of its new size.
  if (screen && (moved || resized)) ScreenPlace(*screen, handle, newX, newY, newWidth, newHeight);
  if (moved) SendMessageA(handle, WM_MOVE, 0, 0);
  if (resized) SendMessageA(handle, WM_SIZE, 0, MAKELPARAM(newWidth, newHeight));
  return TRUE;
}

// Passes SWP_NOZORDER so that the null insertAfter is not considered and topmost stays as it is.
// The repaint argument is ignored; a changed size invalidates the window anyway.
BOOL WINAPI MoveWindow(HWND handle, int x, int y, int width, int height, BOOL) {
  return SetWindowPos(handle, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

BOOL WINAPI EnumWindows(WNDENUMPROC proc, LPARAM lParam) {
  if (proc == nullptr) return FALSE;
  std::vector<HWND> topLevel;
  {
    Lock lock(Layer().mutex);
    // Works on a copy, because the callback runs without the lock and may create or destroy
    // windows. Those destroyed meanwhile are skipped by IsWindow, and new ones are not visited.
    topLevel = Layer().creationOrder;
  }
  for (HWND handle : topLevel)
    if (IsWindow(handle) && !proc(handle, lParam)) break;
  return TRUE;
}

DWORD WINAPI GetWindowThreadProcessId(HWND handle, LPDWORD processId) {
  if (!IsWindow(handle)) return 0;
  if (processId != nullptr) *processId = static_cast<DWORD>(getpid());
  return 1;  // one window thread
}

BOOL WINAPI SystemParametersInfoA(UINT action, UINT, LPVOID pvParam, UINT) {
  // Only the work area query is answered; other actions return FALSE and leave the caller's buffer
  // untouched.
  if (action != SPI_GETWORKAREA || pvParam == nullptr) return FALSE;
  Lock lock(Layer().mutex);
  *static_cast<RECT*>(pvParam) = Layer().workArea;
  return TRUE;
}

void QmcLayerSetWorkArea(RECT area) {
  Lock lock(Layer().mutex);
  Layer().workArea = area;
}

// Each axis falls back to 96 on its own when its value is zero or negative.
void QmcLayerSetScreenDpi(int dpiX, int dpiY) {
  Lock lock(Layer().mutex);
  Layer().dpiX = dpiX > 0 ? dpiX : 96;
  Layer().dpiY = dpiY > 0 ? dpiY : 96;
}

void QmcLayerScreenDpi(int* dpiX, int* dpiY) {
  Lock lock(Layer().mutex);
  if (dpiX) *dpiX = Layer().dpiX;
  if (dpiY) *dpiY = Layer().dpiY;
}

BOOL QmcLayerIsTopmost(HWND handle) {
  Lock lock(Layer().mutex);
  Window* window = Find(handle);
  return window != nullptr && window->topmost;
}

// Returns the window side of the layer to its starting values in two phases: first the windows are
// destroyed, then the remaining state is cleared.
void QmcLayerResetUser(void) {
  std::vector<HWND> topLevel;
  {
    // Collects only windows without a living parent. The list is made first because destroying
    // windows changes the map being walked.
    Lock lock(Layer().mutex);
    for (auto& entry : Layer().windows)
      if (Find(entry.second->parent) == nullptr) topLevel.push_back(entry.first);
  }
  for (HWND handle : topLevel) DestroyWindow(handle);
  // Taken only after the windows are gone. Clearing must come last, so that messages posted by
  // handlers during the destruction are dropped as well.
  Lock lock(Layer().mutex);
  State& layer = Layer();
  layer.windows.clear();
  layer.creationOrder.clear();
  layer.classes.clear();
  layer.queue.clear();
  layer.menus.clear();
  layer.focus = layer.capture = nullptr;
  layer.cursor = {0, 0};
  layer.cursorShowCount = 0;
  layer.cursorId = 32512;
  std::fill(std::begin(layer.keysDown), std::end(layer.keysDown), false);
  layer.menuScript.clear();
  layer.popupCount = 0;
  layer.lastPopup.clear();
  layer.workArea = {0, 0, 1920, 1040};
  layer.dpiX = layer.dpiY = 96;
}

}  // extern "C"
