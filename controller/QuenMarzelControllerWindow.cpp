// Always-on-top for the window that holds the editor.
#include "controller/QuenMarzelController.h"

void QuenMarzelController::ToggleAlwaysOnTop(HWND window) {
  RECT bounds = {};
  GetWindowRect(window, &bounds);
  // The flag flips only when SetWindowPos succeeds, so after a failure, as with a null window, the
  // next call tries the same direction again.
  const HWND insertAfter = alwaysOnTop_ ? HWND_NOTOPMOST : HWND_TOPMOST;
  if (SetWindowPos(window, insertAfter, bounds.left, bounds.top, bounds.right - bounds.left,
                   bounds.bottom - bounds.top, SWP_SHOWWINDOW)) {
    alwaysOnTop_ = !alwaysOnTop_;
  }
}
