// Always-on-top for the window that holds the editor.
#include "controller/QuenMarzelController.h"

#if defined(_WIN32) || __has_include("win32_user.h")
void QuenMarzelController::ToggleAlwaysOnTop(HWND window) {
  RECT bounds = {};
  GetWindowRect(window, &bounds);
  const HWND insertAfter = alwaysOnTop_ ? HWND_NOTOPMOST : HWND_TOPMOST;
  if (SetWindowPos(window, insertAfter, bounds.left, bounds.top, bounds.right - bounds.left,
                   bounds.bottom - bounds.top, SWP_SHOWWINDOW)) {
    alwaysOnTop_ = !alwaysOnTop_;
  }
}
#else
// The Linux window layer has not got its window functions yet: nothing to stack.
void QuenMarzelController::ToggleAlwaysOnTop(HWND) {}
#endif
