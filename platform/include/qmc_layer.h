// Test and build hooks of the Linux Win32 layer: what a test or the host program does that a
// user, the screen or the passing of time would do on Windows. Not part of the Win32 API;
// never used on Windows. Each group of the layer has its own section.
#pragma once

#include <windows.h>

#ifdef __cplusplus
extern "C" {
#endif

// ---- kernel and GDI ------------------------------------------------------------------------

// Registers a resource for the module that contains `addressInModule` (any address of code or
// data of that module). The bytes are not copied and must live as long as the module.
// Returns false on a null argument or when the address belongs to no loaded module.
BOOL QmcLayerRegisterResource(const void* addressInModule, LPCSTR type, WORD id, const void* data,
                              DWORD size);

// Makes a registry key exist (or vanish) so tests can stand in for another system.
// `path` uses backslashes, compared case-insensitively.
void QmcLayerSetRegistryKey(HKEY root, LPCSTR path, BOOL present);

// A device context drawing into caller-owned top-down 32-bit pixels (a window surface, say).
// Released with DeleteDC; the pixels stay the caller's.
HDC QmcLayerCreateSurfaceDC(void* pixels, int width, int height, int rowStrideBytes);

// Number of DrawTextA/DrawTextW calls so far, to tell which text path a caller took.
long QmcLayerDrawTextCalls(void);

// Number of live GDI objects (device contexts, bitmaps, fonts), to find leaks.
long QmcLayerLiveGdiObjects(void);

#define QMC_LAYER_API __attribute__((visibility("default")))

// ---- Windows, messages, time and input (user group) ----

// The layer's clock in milliseconds; it moves only when a test advances it.
QMC_LAYER_API DWORD QmcLayerClockMs(void);
// Advances the clock by ms, firing every timer that falls due on the way, one due time at a
// time, and pumping the queue after each; then pumps once more. Returns messages dispatched.
QMC_LAYER_API int QmcLayerAdvanceClock(DWORD ms);
// Dispatches every posted message, then paints every window that has an invalid area.
QMC_LAYER_API int QmcLayerPump(void);

// Sends a mouse message to a window as the pointer at client position (x, y) would: moves the
// cursor there first. For WM_MOUSEWHEEL, delta is the wheel distance and (x, y) still client.
QMC_LAYER_API LRESULT QmcLayerSendMouse(HWND window, UINT message, int x, int y, WPARAM keys);
QMC_LAYER_API LRESULT QmcLayerSendWheel(HWND window, int x, int y, int delta, WPARAM keys);
// Holds a virtual key down (GetKeyState reports it) or releases it.
QMC_LAYER_API void QmcLayerSetKeyDown(int virtualKey, BOOL down);
// The pointer left a window that asked for TME_LEAVE: posts WM_MOUSELEAVE once.
QMC_LAYER_API void QmcLayerPointerLeft(HWND window);

// Popup menus: choices are consumed in order by TrackPopupMenu; a command id, or -1 to dismiss.
// With no scripted choice the menu is dismissed.
QMC_LAYER_API void QmcLayerScriptMenuChoice(int commandId);
QMC_LAYER_API int QmcLayerPopupCount(void);
// The last menu shown, one line per item: "text", "text [checked]", "text [grayed]",
// "text [disabled]", "-" for a separator, "> text" for a submenu followed by its items
// indented by two spaces; command ids as "#id" at the end of each plain item.
QMC_LAYER_API int QmcLayerLastPopupMenu(char* text, int size);
QMC_LAYER_API POINT QmcLayerLastPopupPosition(void);

// Screen description.
QMC_LAYER_API void QmcLayerSetWorkArea(RECT area);
QMC_LAYER_API void QmcLayerSetScreenDpi(int dpiX, int dpiY);
QMC_LAYER_API void QmcLayerScreenDpi(int* dpiX, int* dpiY);

// Cursor state: the current stock cursor id (32512 for the arrow) and the show counter.
QMC_LAYER_API int QmcLayerCursorId(void);
QMC_LAYER_API int QmcLayerCursorShowCount(void);
// Whether a window is placed topmost (SetWindowPos with HWND_TOPMOST).
QMC_LAYER_API BOOL QmcLayerIsTopmost(HWND window);
// Window count (for leak checks) and class registration test.
QMC_LAYER_API int QmcLayerWindowCount(void);
QMC_LAYER_API BOOL QmcLayerIsClassRegistered(LPCSTR className);

// The pixels a window shows: 0xAARRGGBB words, rows top-down, width words per row; null
// when the window does not exist or was never painted. Valid until the window is painted,
// resized or destroyed.
QMC_LAYER_API const DWORD* QmcLayerWindowPixels(HWND window, int* width, int* height);
// Writes what a window shows to a PNG file (8-bit RGB). FALSE when nothing was painted.
QMC_LAYER_API BOOL QmcLayerSaveWindowPng(HWND window, LPCSTR path);

// Forgets every window, class, timer, menu script and input state (between tests).
QMC_LAYER_API void QmcLayerResetUser(void);

#ifdef __cplusplus
}
#endif
