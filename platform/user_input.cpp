// Keyboard focus, mouse capture, pointer position, key state, leave tracking and cursors.
#include "platform/screen_backend.h"
#include "platform/user_state.h"

using namespace qmcuser;

extern "C" {

// The new focus is stored before either message is sent, so a handler that calls GetFocus already
// sees it. An unknown handle changes nothing and returns null; null itself is accepted and clears
// the focus.
HWND WINAPI SetFocus(HWND handle) {
  HWND previous;
  {
    Lock lock(Layer().mutex);
    if (handle != nullptr && Find(handle) == nullptr) return nullptr;
    previous = Layer().focus;
    // Focusing the focused window again sends no messages.
    if (previous == handle) return previous;
    Layer().focus = handle;
  }
  // Both handles are checked just before their message, since the lock is free here and the first
  // handler may destroy either window.
  if (previous != nullptr && IsWindow(previous))
    SendMessageA(previous, WM_KILLFOCUS, reinterpret_cast<WPARAM>(handle), 0);
  if (handle != nullptr && IsWindow(handle))
    SendMessageA(handle, WM_SETFOCUS, reinterpret_cast<WPARAM>(previous), 0);
  return previous;
}

HWND WINAPI GetFocus(void) {
  Lock lock(Layer().mutex);
  return Layer().focus;
}

HWND WINAPI SetCapture(HWND handle) {
  Lock lock(Layer().mutex);
  HWND previous = Layer().capture;
  // An unknown or null handle leaves the capture as it was; ReleaseCapture is the way to clear it.
  if (Find(handle) != nullptr) Layer().capture = handle;
  return previous;
}

BOOL WINAPI ReleaseCapture(void) {
  Lock lock(Layer().mutex);
  Layer().capture = nullptr;
  return TRUE;
}

HWND WINAPI GetCapture(void) {
  Lock lock(Layer().mutex);
  return Layer().capture;
}

BOOL WINAPI TrackMouseEvent(LPTRACKMOUSEEVENT track) {
  if (track == nullptr || track->cbSize != sizeof(TRACKMOUSEEVENT)) return FALSE;
  Lock lock(Layer().mutex);
  Window* window = Find(track->hwndTrack);
  if (window == nullptr) return FALSE;
  // Only leave tracking is kept, as a flag on the window: TME_LEAVE sets it, and together with
  // TME_CANCEL clears it. Other requests succeed without effect.
  if (track->dwFlags & TME_LEAVE) window->trackLeave = (track->dwFlags & TME_CANCEL) == 0;
  return TRUE;
}

SHORT WINAPI GetKeyState(int virtualKey) {
  Lock lock(Layer().mutex);
  if (virtualKey < 0 || virtualKey > 255) return 0;
  // The pressed state is the top bit of a SHORT, so a pressed key reads as a negative number. The
  // toggle bit is never set.
  return Layer().keysDown[virtualKey] ? static_cast<SHORT>(0x8000) : 0;
}

BOOL WINAPI GetCursorPos(LPPOINT point) {
  if (point == nullptr) return FALSE;
  Lock lock(Layer().mutex);
  *point = Layer().cursor;
  return TRUE;
}

BOOL WINAPI SetCursorPos(int x, int y) {
  Lock lock(Layer().mutex);
  Layer().cursor = {x, y};
  return TRUE;
}

// Changes the point in place by subtracting the window's client origin, and ClientToScreen adds it
// back. With the origin at (100, 50), screen (130, 70) becomes client (30, 20).
BOOL WINAPI ScreenToClient(HWND handle, LPPOINT point) {
  Lock lock(Layer().mutex);
  Window* window = Find(handle);
  if (window == nullptr || point == nullptr) return FALSE;
  POINT origin = ClientOrigin(*window);
  point->x -= origin.x;
  point->y -= origin.y;
  return TRUE;
}

BOOL WINAPI ClientToScreen(HWND handle, LPPOINT point) {
  Lock lock(Layer().mutex);
  Window* window = Find(handle);
  if (window == nullptr || point == nullptr) return FALSE;
  POINT origin = ClientOrigin(*window);
  point->x += origin.x;
  point->y += origin.y;
  return TRUE;
}

HCURSOR WINAPI LoadCursorA(HINSTANCE, LPCSTR name) {
  // The name is taken as a number held in the pointer and is never read as text. The handle is
  // that same number, which is how SetCursor can store it as an id.
  uintptr_t id = reinterpret_cast<uintptr_t>(name);
  if (id < 32512 || id > 32651) return nullptr;  // only the stock cursors exist here
  return reinterpret_cast<HCURSOR>(id);
}

HCURSOR WINAPI SetCursor(HCURSOR cursor) {
  HCURSOR previous;
  {
    Lock lock(Layer().mutex);
    previous = reinterpret_cast<HCURSOR>(static_cast<uintptr_t>(Layer().cursorId));
    Layer().cursorId = static_cast<int>(reinterpret_cast<uintptr_t>(cursor));
  }
  // On a screen loop's thread the cursor is that of the loop's windows.
  if (ScreenLoop* loop = CurrentScreenLoop()) ScreenSetCursor(*loop, static_cast<int>(reinterpret_cast<uintptr_t>(cursor)));
  return previous;
}

int WINAPI ShowCursor(BOOL show) {
  Lock lock(Layer().mutex);
  // A running count, not a switch: two hides need two shows to get back to the same value. The new
  // count is returned.
  Layer().cursorShowCount += show ? 1 : -1;
  return Layer().cursorShowCount;
}

// Takes client coordinates. The layer's cursor is moved to the matching screen point first, so a
// handler calling GetCursorPos agrees with the message.
LRESULT QmcLayerSendMouse(HWND handle, UINT message, int x, int y, WPARAM keys) {
  POINT screen = {x, y};
  if (!ClientToScreen(handle, &screen)) return 0;
  SetCursorPos(screen.x, screen.y);
  return SendMessageA(handle, message, keys, MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y)));
}

LRESULT QmcLayerSendWheel(HWND handle, int x, int y, int delta, WPARAM keys) {
  POINT screen = {x, y};
  if (!ClientToScreen(handle, &screen)) return 0;
  SetCursorPos(screen.x, screen.y);
  // The signed delta travels in the high word: -120 is stored as 0xFF88 and reads as -120 again
  // when taken as a short. Unlike the other mouse messages, the wheel carries screen coordinates.
  WPARAM wParam = MAKEWPARAM(keys, static_cast<WORD>(static_cast<short>(delta)));
  return SendMessageA(handle, WM_MOUSEWHEEL, wParam,
                      MAKELPARAM(static_cast<WORD>(screen.x), static_cast<WORD>(screen.y)));
}

void QmcLayerSetKeyDown(int virtualKey, BOOL down) {
  Lock lock(Layer().mutex);
  if (virtualKey >= 0 && virtualKey < 256) Layer().keysDown[virtualKey] = down != FALSE;
}

void QmcLayerPointerLeft(HWND handle) {
  // PostMessageA below takes this lock again, so the layer's mutex must allow repeated locking by
  // one thread.
  Lock lock(Layer().mutex);
  Window* window = Find(handle);
  if (window == nullptr || !window->trackLeave) return;
  window->trackLeave = false;  // leave tracking ends with the one notification
  PostMessageA(handle, WM_MOUSELEAVE, 0, 0);
}

int QmcLayerCursorId(void) {
  Lock lock(Layer().mutex);
  return Layer().cursorId;
}

int QmcLayerCursorShowCount(void) {
  Lock lock(Layer().mutex);
  return Layer().cursorShowCount;
}

}  // extern "C"
