// Window half of the Linux Win32 layer: windows, classes, messages, timers, painting,
// input, popup menus, the EDIT box, cursors and window geometry. Names, values and
// signatures are those of the real API, so the same code builds against either.
#pragma once

#include "win32_types.h"

#ifdef __cplusplus
extern "C" {
#endif

// Declares the types, constants and C-linkage functions with which a program creates windows and
// handles their messages. A class passed to RegisterClassA ties a name to a window procedure, and
// CreateWindowExA makes windows of that class. Queued messages then travel through PeekMessageA,
// TranslateMessage and DispatchMessageA to the procedure, while SendMessageA calls it without
// queueing; what the procedure doesn't handle goes on to DefWindowProcA. The numeric values and
// the field order of the structs are part of the contract, so neither may be changed on its own.
#define QMC_USER_API __attribute__((visibility("default")))

typedef WORD ATOM;
typedef short SHORT;

// What wParam, lParam and the result mean depends on the message, so a handler must check the
// message before casting either parameter to a pointer.
typedef LRESULT(CALLBACK* WNDPROC)(HWND, UINT, WPARAM, LPARAM);
// Returning FALSE from this callback ends the EnumWindows walk early.
typedef BOOL(CALLBACK* WNDENUMPROC)(HWND, LPARAM);
// Win32 passes the window, WM_TIMER, the timer id and the tick count, in that order.
typedef void(CALLBACK* TIMERPROC)(HWND, UINT, UINT_PTR, DWORD);

typedef struct tagWNDCLASSA {
  UINT style;
  WNDPROC lpfnWndProc;
  int cbClsExtra;
  int cbWndExtra;
  HINSTANCE hInstance;
  HICON hIcon;
  HCURSOR hCursor;
  // With a null brush the default handling erases nothing, so the window has to paint its whole
  // background itself.
  HBRUSH hbrBackground;
  LPCSTR lpszMenuName;
  LPCSTR lpszClassName;
} WNDCLASSA;

// Win32 passes a pointer to this struct in lParam of WM_NCCREATE and WM_CREATE. The geometry runs
// cy, cx, y, x, the reverse of the arguments of CreateWindowExA, so an initialiser written in call
// order would mix up sizes and positions.
typedef struct tagCREATESTRUCTA {
  // Carries the last argument of CreateWindowExA unchanged. A window procedure commonly reads its
  // object pointer here and stores it under GWLP_USERDATA.
  LPVOID lpCreateParams;
  HINSTANCE hInstance;
  HMENU hMenu;
  HWND hwndParent;
  int cy;
  int cx;
  int y;
  int x;
  LONG style;
  LPCSTR lpszName;
  LPCSTR lpszClass;
  DWORD dwExStyle;
} CREATESTRUCTA, *LPCREATESTRUCTA;

// Differs from the A form only in the type of the two string pointers, so the offsets of the other
// fields are the same in both.
typedef struct tagCREATESTRUCTW {
  LPVOID lpCreateParams;
  HINSTANCE hInstance;
  HMENU hMenu;
  HWND hwndParent;
  int cy;
  int cx;
  int y;
  int x;
  LONG style;
  LPCWSTR lpszName;
  LPCWSTR lpszClass;
  DWORD dwExStyle;
} CREATESTRUCTW, *LPCREATESTRUCTW;

typedef struct tagMSG {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  DWORD time;
  POINT pt;
} MSG, *LPMSG;

// BeginPaint fills this in and the same struct must go to EndPaint. Drawing outside rcPaint is
// clipped away.
typedef struct tagPAINTSTRUCT {
  HDC hdc;
  BOOL fErase;
  RECT rcPaint;
  BOOL fRestore;
  BOOL fIncUpdate;
  BYTE rgbReserved[32];
} PAINTSTRUCT, *LPPAINTSTRUCT;

typedef struct tagTRACKMOUSEEVENT {
  // Win32 expects the caller to set this to sizeof(TRACKMOUSEEVENT) before calling
  // TrackMouseEvent.
  DWORD cbSize;
  DWORD dwFlags;
  HWND hwndTrack;
  DWORD dwHoverTime;
} TRACKMOUSEEVENT, *LPTRACKMOUSEEVENT;

// Messages.
#define WM_NULL 0x0000
// Arrives after WM_NCCREATE and before CreateWindowExA returns, so the creator doesn't have the
// handle yet. A result of -1 makes the creation fail.
#define WM_CREATE 0x0001
#define WM_DESTROY 0x0002
#define WM_MOVE 0x0003
#define WM_SIZE 0x0005
#define WM_SETFOCUS 0x0007
#define WM_KILLFOCUS 0x0008
#define WM_SETTEXT 0x000C
#define WM_GETTEXT 0x000D
#define WM_GETTEXTLENGTH 0x000E
// Comes back for as long as the window has an invalid area, so a handler must validate it,
// normally through BeginPaint and EndPaint.
#define WM_PAINT 0x000F
#define WM_CLOSE 0x0010
// Ends a message loop, with the exit code in wParam; it isn't meant to reach a window procedure.
#define WM_QUIT 0x0012
// A nonzero result says the background is done; zero leaves fErase set in the PAINTSTRUCT.
#define WM_ERASEBKGND 0x0014
#define WM_SETCURSOR 0x0020
#define WM_SETFONT 0x0030
#define WM_GETFONT 0x0031
// The first point at which per-window data can be attached. Returning FALSE cancels the creation.
#define WM_NCCREATE 0x0081
// The last message a window gets, after WM_DESTROY, which makes it the place to free per-window
// data.
#define WM_NCDESTROY 0x0082
#define WM_KEYDOWN 0x0100
#define WM_KEYUP 0x0101
#define WM_CHAR 0x0102
#define WM_COMMAND 0x0111
#define WM_TIMER 0x0113
// Sent to the parent of the edit box, which answers with the brush for the background.
#define WM_CTLCOLOREDIT 0x0133
#define WM_MOUSEMOVE 0x0200
#define WM_LBUTTONDOWN 0x0201
#define WM_LBUTTONUP 0x0202
// Replaces the second WM_LBUTTONDOWN of a double click, and only for classes registered with
// CS_DBLCLKS.
#define WM_LBUTTONDBLCLK 0x0203
#define WM_RBUTTONDOWN 0x0204
#define WM_RBUTTONUP 0x0205
#define WM_RBUTTONDBLCLK 0x0206
#define WM_MBUTTONDOWN 0x0207
#define WM_MBUTTONUP 0x0208
// Unlike the other mouse messages here, its lParam holds screen coordinates, so ScreenToClient is
// needed before hit testing.
#define WM_MOUSEWHEEL 0x020A
#define WM_CAPTURECHANGED 0x0215
// Sent only after a TME_LEAVE request, and once per request, so tracking must be asked for again
// when the pointer returns.
#define WM_MOUSELEAVE 0x02A3
// Private messages of a window class are numbered from here upwards, clear of the system's own.
#define WM_USER 0x0400

// EDIT control messages and styles.
#define EM_GETSEL 0x00B0
#define EM_SETSEL 0x00B1
#define EM_LIMITTEXT 0x00C5
#define EM_SETLIMITTEXT EM_LIMITTEXT
#define ES_LEFT 0x0000
#define ES_CENTER 0x0001
#define ES_RIGHT 0x0002
#define ES_MULTILINE 0x0004
#define ES_AUTOHSCROLL 0x0080

// Mouse key flags and virtual keys.
#define MK_LBUTTON 0x0001
#define MK_RBUTTON 0x0002
#define MK_SHIFT 0x0004
#define MK_CONTROL 0x0008
#define MK_MBUTTON 0x0010
#define WHEEL_DELTA 120
// The cast to short keeps the sign: a high word of 0xFF88 gives -120, one notch towards the user,
// where an unsigned reading would give 65416.
#define GET_WHEEL_DELTA_WPARAM(wParam) ((short)HIWORD(wParam))
#define VK_BACK 0x08
#define VK_TAB 0x09
#define VK_RETURN 0x0D
#define VK_SHIFT 0x10
#define VK_CONTROL 0x11
#define VK_MENU 0x12
#define VK_ESCAPE 0x1B
#define VK_SPACE 0x20
#define VK_END 0x23
#define VK_HOME 0x24
#define VK_LEFT 0x25
#define VK_UP 0x26
#define VK_RIGHT 0x27
#define VK_DOWN 0x28
#define VK_DELETE 0x2E
// The numeric keypad codes are consecutive, so digit n is VK_NUMPAD0 + n; the function keys follow
// from VK_F1 in the same way.
#define VK_NUMPAD0 0x60
#define VK_F1 0x70

// Window styles.
#define WS_OVERLAPPED 0x00000000L
#define WS_POPUP 0x80000000L
#define WS_CHILD 0x40000000L
#define WS_VISIBLE 0x10000000L
#define WS_CLIPCHILDREN 0x02000000L
#define WS_CAPTION 0x00C00000L
#define WS_OVERLAPPEDWINDOW 0x00CF0000L
#define WS_EX_TOPMOST 0x00000008L
#define WS_EX_MDICHILD 0x00000040L
#define CS_VREDRAW 0x0001
#define CS_HREDRAW 0x0002
#define CS_DBLCLKS 0x0008
// The cast makes this the smallest int, a value no real coordinate or size would take.
#define CW_USEDEFAULT ((int)0x80000000)

// Window data slots.
#define GWL_WNDPROC (-4)
#define GWL_HINSTANCE (-6)
#define GWL_HWNDPARENT (-8)
#define GWL_ID (-12)
#define GWL_STYLE (-16)
#define GWL_EXSTYLE (-20)
#define GWL_USERDATA (-21)
#define GWLP_WNDPROC (-4)
#define GWLP_HINSTANCE (-6)
#define GWLP_HWNDPARENT (-8)
#define GWLP_ID (-12)
#define GWLP_USERDATA (-21)

// Ancestors, placement and z-order.
#define GA_PARENT 1
#define GA_ROOT 2
#define GA_ROOTOWNER 3
#define SWP_NOSIZE 0x0001
#define SWP_NOMOVE 0x0002
#define SWP_NOZORDER 0x0004
#define SWP_NOACTIVATE 0x0010
#define SWP_SHOWWINDOW 0x0040
#define HWND_TOP ((HWND)0)
#define HWND_BOTTOM ((HWND)1)
// The cast to LONG_PTR widens -1 to pointer size before it becomes a handle. These four values are
// markers for the insertAfter argument, not windows.
#define HWND_TOPMOST ((HWND)(LONG_PTR)-1)
#define HWND_NOTOPMOST ((HWND)(LONG_PTR)-2)

// Message queue.
#define PM_NOREMOVE 0x0000
#define PM_REMOVE 0x0001

// Pointer leave tracking.
#define TME_HOVER 0x00000001
#define TME_LEAVE 0x00000002
// Combined with the flag of the request to be cancelled, such as TME_CANCEL | TME_LEAVE.
#define TME_CANCEL 0x80000000
#define HOVER_DEFAULT 0xFFFFFFFF

// Menus.
#define MF_STRING 0x00000000L
#define MF_UNCHECKED 0x00000000L
#define MF_GRAYED 0x00000001L
#define MF_DISABLED 0x00000002L
#define MF_CHECKED 0x00000008L
// Changes the meaning of idNewItem in AppendMenuA from a command id to the handle of the submenu.
#define MF_POPUP 0x00000010L
#define MF_SEPARATOR 0x00000800L
#define TPM_LEFTBUTTON 0x0000L
#define TPM_RIGHTBUTTON 0x0002L
#define TPM_NONOTIFY 0x0080L
// Makes TrackPopupMenu return the chosen command id in its BOOL result, with 0 for no choice, so
// items need nonzero ids.
#define TPM_RETURNCMD 0x0100L

// System parameters.
#define SPI_GETWORKAREA 0x0030

// Stock cursors.
#define MAKEINTRESOURCE MAKEINTRESOURCEA
// The stock cursors are small integers dressed as string pointers and must never be read as text.
// LoadCursorA takes them with a null instance.
#define IDC_ARROW MAKEINTRESOURCEA(32512)
#define IDC_IBEAM MAKEINTRESOURCEA(32513)
#define IDC_WAIT MAKEINTRESOURCEA(32514)
#define IDC_CROSS MAKEINTRESOURCEA(32515)
#define IDC_UPARROW MAKEINTRESOURCEA(32516)
#define IDC_SIZENWSE MAKEINTRESOURCEA(32642)
#define IDC_SIZENESW MAKEINTRESOURCEA(32643)
#define IDC_SIZEWE MAKEINTRESOURCEA(32644)
#define IDC_SIZENS MAKEINTRESOURCEA(32645)
#define IDC_SIZEALL MAKEINTRESOURCEA(32646)
#define IDC_NO MAKEINTRESOURCEA(32648)
#define IDC_HAND MAKEINTRESOURCEA(32649)
#define IDC_APPSTARTING MAKEINTRESOURCEA(32650)
#define IDC_HELP MAKEINTRESOURCEA(32651)

#ifndef MAKELONG
// Puts a in the low word and b in the high word: MAKELONG(0x0010, 0x0020) is 0x00200010. Masking
// each half stops a negative low value from spilling into the high word.
#define MAKELONG(a, b) ((LONG)(((WORD)(((DWORD_PTR)(a)) & 0xffff)) | ((DWORD)((WORD)(((DWORD_PTR)(b)) & 0xffff))) << 16))
#endif
// Going through DWORD stops sign extension on 64-bit targets: a high word of 0x8000 gives
// 0x80000000, with the upper 32 bits clear.
#define MAKEWPARAM(l, h) ((WPARAM)(DWORD)MAKELONG(l, h))
#define MAKELPARAM(l, h) ((LPARAM)(DWORD)MAKELONG(l, h))

// Classes and windows.
QMC_USER_API ATOM WINAPI RegisterClassA(const WNDCLASSA* wndClass);
QMC_USER_API BOOL WINAPI UnregisterClassA(LPCSTR className, HINSTANCE instance);
QMC_USER_API int WINAPI GetClassNameA(HWND window, LPSTR className, int maxCount);
QMC_USER_API HWND WINAPI CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x,
                                         int y, int width, int height, HWND parent, HMENU menu, HINSTANCE instance,
                                         LPVOID param);
QMC_USER_API HWND WINAPI CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x,
                                         int y, int width, int height, HWND parent, HMENU menu, HINSTANCE instance,
                                         LPVOID param);
QMC_USER_API BOOL WINAPI DestroyWindow(HWND window);
QMC_USER_API BOOL WINAPI IsWindow(HWND window);
QMC_USER_API LRESULT WINAPI DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
QMC_USER_API LRESULT WINAPI DefWindowProcW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Used by a subclassing procedure to pass a message on to the procedure that SetWindowLongPtrA
// returned when it was replaced.
QMC_USER_API LRESULT WINAPI CallWindowProcA(WNDPROC proc, HWND window, UINT message, WPARAM wParam, LPARAM lParam);
QMC_USER_API LRESULT WINAPI CallWindowProcW(WNDPROC proc, HWND window, UINT message, WPARAM wParam, LPARAM lParam);
QMC_USER_API LONG WINAPI GetWindowLongA(HWND window, int index);
// LONG holds 32 bits, so pointers and procedures must go through SetWindowLongPtrA on a 64-bit
// target.
QMC_USER_API LONG WINAPI SetWindowLongA(HWND window, int index, LONG value);
QMC_USER_API LONG WINAPI GetWindowLongW(HWND window, int index);
QMC_USER_API LONG WINAPI SetWindowLongW(HWND window, int index, LONG value);
QMC_USER_API LONG_PTR WINAPI GetWindowLongPtrA(HWND window, int index);
QMC_USER_API LONG_PTR WINAPI SetWindowLongPtrA(HWND window, int index, LONG_PTR value);
QMC_USER_API LONG_PTR WINAPI GetWindowLongPtrW(HWND window, int index);
QMC_USER_API LONG_PTR WINAPI SetWindowLongPtrW(HWND window, int index, LONG_PTR value);
QMC_USER_API int WINAPI GetWindowTextA(HWND window, LPSTR text, int maxCount);
QMC_USER_API BOOL WINAPI SetWindowTextA(HWND window, LPCSTR text);

// Messages, queue and timers.
QMC_USER_API LRESULT WINAPI SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
QMC_USER_API LRESULT WINAPI SendMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
QMC_USER_API BOOL WINAPI PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
QMC_USER_API BOOL WINAPI PostMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Doesn't wait: the result is FALSE when nothing matches. Zero for both filter bounds lets every
// message through.
QMC_USER_API BOOL WINAPI PeekMessageA(LPMSG msg, HWND window, UINT filterMin, UINT filterMax, UINT removeFlags);
QMC_USER_API BOOL WINAPI TranslateMessage(const MSG* msg);
QMC_USER_API LRESULT WINAPI DispatchMessageA(const MSG* msg);
QMC_USER_API UINT_PTR WINAPI SetTimer(HWND window, UINT_PTR id, UINT elapseMs, TIMERPROC proc);
QMC_USER_API BOOL WINAPI KillTimer(HWND window, UINT_PTR id);

// Painting.
QMC_USER_API BOOL WINAPI InvalidateRect(HWND window, const RECT* rect, BOOL erase);
QMC_USER_API BOOL WINAPI ValidateRect(HWND window, const RECT* rect);
QMC_USER_API BOOL WINAPI UpdateWindow(HWND window);
QMC_USER_API BOOL WINAPI GetUpdateRect(HWND window, LPRECT rect, BOOL erase);
// Marks the update area as valid, which is what stops further WM_PAINT messages; each call needs
// its EndPaint.
QMC_USER_API HDC WINAPI BeginPaint(HWND window, LPPAINTSTRUCT paint);
QMC_USER_API BOOL WINAPI EndPaint(HWND window, const PAINTSTRUCT* paint);
QMC_USER_API HDC WINAPI GetDC(HWND window);
QMC_USER_API int WINAPI ReleaseDC(HWND window, HDC dc);

// Input.
QMC_USER_API HWND WINAPI SetFocus(HWND window);
QMC_USER_API HWND WINAPI GetFocus(void);
QMC_USER_API HWND WINAPI SetCapture(HWND window);
QMC_USER_API BOOL WINAPI ReleaseCapture(void);
QMC_USER_API HWND WINAPI GetCapture(void);
QMC_USER_API BOOL WINAPI TrackMouseEvent(LPTRACKMOUSEEVENT track);
// The high bit means the key is down, so a negative result is the usual test; the low bit holds
// the toggle state.
QMC_USER_API SHORT WINAPI GetKeyState(int virtualKey);
QMC_USER_API BOOL WINAPI GetCursorPos(LPPOINT point);
QMC_USER_API BOOL WINAPI SetCursorPos(int x, int y);
QMC_USER_API BOOL WINAPI ScreenToClient(HWND window, LPPOINT point);
QMC_USER_API BOOL WINAPI ClientToScreen(HWND window, LPPOINT point);

// Geometry and hierarchy.
QMC_USER_API HWND WINAPI GetParent(HWND window);
QMC_USER_API HWND WINAPI FindWindowExA(HWND parent, HWND childAfter, LPCSTR className, LPCSTR windowName);
QMC_USER_API HWND WINAPI GetAncestor(HWND window, UINT flags);
QMC_USER_API BOOL WINAPI GetWindowRect(HWND window, LPRECT rect);
QMC_USER_API BOOL WINAPI GetClientRect(HWND window, LPRECT rect);
QMC_USER_API BOOL WINAPI SetWindowPos(HWND window, HWND insertAfter, int x, int y, int width, int height, UINT flags);
QMC_USER_API BOOL WINAPI MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint);
QMC_USER_API BOOL WINAPI EnumWindows(WNDENUMPROC proc, LPARAM lParam);
QMC_USER_API DWORD WINAPI GetWindowThreadProcessId(HWND window, LPDWORD processId);
QMC_USER_API BOOL WINAPI SystemParametersInfoA(UINT action, UINT uiParam, LPVOID pvParam, UINT winIni);

// Popup menus.
QMC_USER_API HMENU WINAPI CreatePopupMenu(void);
QMC_USER_API BOOL WINAPI AppendMenuA(HMENU menu, UINT flags, UINT_PTR idNewItem, LPCSTR newItem);
QMC_USER_API BOOL WINAPI DestroyMenu(HMENU menu);
QMC_USER_API BOOL WINAPI TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int reserved, HWND owner,
                                        const RECT* rect);

// Screen queries: the window half describes the screen, so it answers these for the screen DC.
#define HORZRES 8
#define VERTRES 10
#define LOGPIXELSX 88
#define LOGPIXELSY 90
#define DC_BRUSH 18
QMC_USER_API int WINAPI GetDeviceCaps(HDC dc, int index);
QMC_USER_API HGDIOBJ WINAPI GetStockObject(int index);

// Cursors.
QMC_USER_API HCURSOR WINAPI LoadCursorA(HINSTANCE instance, LPCSTR name);
QMC_USER_API HCURSOR WINAPI SetCursor(HCURSOR cursor);
// Adjusts a display counter instead of a flag, so each hide needs a matching show.
QMC_USER_API int WINAPI ShowCursor(BOOL show);

#ifdef __cplusplus
}
#endif
