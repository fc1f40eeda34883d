// Test and build hooks of the Linux Win32 layer: what a test or the host program does that a
// user, the screen or the passing of time would do on Windows; and the one thing a plug-in
// binding needs that Win32 has no call for (a host's own loop running an editor's screen
// work). Not part of the Win32 API; never used on Windows. Each group has its own section.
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
// Points a device context made by QmcLayerCreateSurfaceDC at other pixels or another size
// (a resized window surface); the handle stays valid. FALSE for any other device context or
// a bad size, leaving it as it was.
BOOL QmcLayerRetargetSurfaceDC(HDC dc, void* pixels, int width, int height, int rowStrideBytes);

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

// Popup menus shown on an X11 screen (an editor in a host's X11 window): a frame, then one row
// per item and a thinner row per separator, from the top margin down.
#define QMC_SCREEN_MENU_TOP 2
#define QMC_SCREEN_MENU_ITEM_HEIGHT 22
#define QMC_SCREEN_MENU_SEPARATOR_HEIGHT 9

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
// resized or destroyed, or this is called again for it (a window that shrank keeps wider
// rows inside, and then this is a copy taken at the call).
QMC_LAYER_API const DWORD* QmcLayerWindowPixels(HWND window, int* width, int* height);
// Writes what a window shows to a PNG file (8-bit RGB). FALSE when nothing was painted.
QMC_LAYER_API BOOL QmcLayerSaveWindowPng(HWND window, LPCSTR path);

// Forgets every window, class, timer, menu script and input state (between tests).
QMC_LAYER_API void QmcLayerResetUser(void);

// ---- Shell group: dialogs, message boxes, folders, clipboard, web, exception filter --------
// Scripted answers are queued and used first in, first out. With nothing queued, a message
// box answers with its first button (IDOK, IDYES, IDABORT or IDRETRY) and every dialog is
// cancelled. Records describe the most recent call of each kind; counts run since the reset.

#define QMC_SHELL_TEXT_SIZE 1024

typedef struct QmcMessageBoxRecord {
  HWND owner;
  char text[QMC_SHELL_TEXT_SIZE];  // UTF-8 (MessageBoxW is converted)
  char caption[QMC_SHELL_TEXT_SIZE];
  UINT type;
  int answer;
} QmcMessageBoxRecord;

typedef struct QmcFileDialogRecord {
  int save;  // 1 for GetSaveFileNameA, 0 for GetOpenFileNameA
  HWND owner;
  char filter[QMC_SHELL_TEXT_SIZE];  // up to and including the closing double zero byte
  int filterLength;                  // bytes in filter, both closing zero bytes counted
  char defaultExtension[MAX_PATH];
  char initialFolder[MAX_PATH];
  char initialFile[MAX_PATH];  // the file buffer as the dialog found it
  DWORD maxFile;
  DWORD flags;
} QmcFileDialogRecord;

// The time a helper file dialog (zenity, kdialog) on an X11 screen may stay open before it
// is ended and counts as a cancel; 0 restores the default, 10 minutes.
QMC_LAYER_API void QmcLayerSetHelperTimeLimit(DWORD ms);

typedef struct QmcFolderDialogRecord {
  HWND owner;
  char title[QMC_SHELL_TEXT_SIZE];  // UTF-8
  UINT flags;
  int callbackCalled;  // the callback was called with BFFM_INITIALIZED
  char selection[QMC_SHELL_TEXT_SIZE];  // UTF-8 path the callback selected (BFFM_SETSELECTIONW)
} QmcFolderDialogRecord;

typedef struct QmcColourDialogRecord {
  HWND owner;
  COLORREF initialColour;
  COLORREF* customColours;
  DWORD flags;
  int hookCalled;  // the hook was called with WM_INITDIALOG
  LPARAM hookParam;
  char caption[QMC_SHELL_TEXT_SIZE];  // the dialog's caption after the hook ran
} QmcColourDialogRecord;

typedef struct QmcShellExecuteRecord {
  HWND owner;
  char verb[64];
  char file[QMC_SHELL_TEXT_SIZE];
  int show;
} QmcShellExecuteRecord;

// Clears scripts, records, counts and the clipboard; connected again,
// ShellExecuteA succeeding again, no exception filter.
void QmcLayerShellReset(void);

void QmcLayerScriptMessageBoxAnswer(int answer);
int QmcLayerMessageBoxCount(void);
QmcMessageBoxRecord QmcLayerLastMessageBox(void);

// A path confirms the next file dialog with that path; NULL cancels it.
void QmcLayerScriptFileDialog(const char* chosenPath);
int QmcLayerFileDialogCount(void);
QmcFileDialogRecord QmcLayerLastFileDialog(void);

// A UTF-8 path confirms the next folder dialog with that folder; NULL cancels it.
void QmcLayerScriptFolderDialog(const char* chosenFolder);
int QmcLayerFolderDialogCount(void);
QmcFolderDialogRecord QmcLayerLastFolderDialog(void);
// Item lists the folder browser handed out and the shell allocator has not freed yet.
int QmcLayerLiveItemLists(void);

// confirm != 0 answers the next colour dialog with the colour; 0 cancels it.
void QmcLayerScriptColourDialog(int confirm, COLORREF colour);
int QmcLayerColourDialogCount(void);
QmcColourDialogRecord QmcLayerLastColourDialog(void);

// NULL empties the clipboard. While busy, OpenClipboard fails as if another program held it.
void QmcLayerSetClipboardText(const char* utf8Text);
void QmcLayerSetClipboardBusy(int busy);
int QmcLayerClipboardIsOpen(void);

void QmcLayerSetInternetConnected(int connected);
void QmcLayerSetShellExecuteResult(INT_PTR result);  // values above 32 mean success
int QmcLayerShellExecuteCount(void);
QmcShellExecuteRecord QmcLayerLastShellExecute(void);

LPTOP_LEVEL_EXCEPTION_FILTER QmcLayerUnhandledExceptionFilter(void);

// ---- MIDI output ports (mmsystem group) -----------------------------------------------------
// Fake ports stand in for the sequencer's, which these machines lack. They are listed after
// the sequencer's ports, in the order they were added. Each records every short message it
// was sent while open, with the layer's steady time of the send.

typedef struct QmcMidiPortMessage {
  DWORD message;               // status | data1 << 8 | data2 << 16
  long long steadyMicroseconds;  // monotonic wall clock
} QmcMidiPortMessage;

// Adds a port with this name (UTF-8; longer than the caps record holds is fine) and returns
// its id for the calls below.
QMC_LAYER_API int QmcLayerAddMidiPort(const char* utf8Name);
// While set, midiOutOpen of the port fails with MMSYSERR_ALLOCATED (another program has it).
QMC_LAYER_API void QmcLayerSetMidiPortOpenFails(int port, BOOL fails);
// The port vanishes: it is listed no more, and an open handle's sends fail with
// MIDIERR_NODEVICE (the device was unplugged).
QMC_LAYER_API void QmcLayerRemoveMidiPort(int port);
// How many messages the port received; copies the first `capacity` of them.
QMC_LAYER_API int QmcLayerMidiPortReceived(int port, QmcMidiPortMessage* messages, int capacity);
// Handles to the port that are open now.
QMC_LAYER_API int QmcLayerMidiPortOpenHandles(int port);
// Forgets every fake port and what it received (open handles then fail their sends), and
// every fake input port (see below), and puts the sequencer back as it is.
QMC_LAYER_API void QmcLayerResetMidiPorts(void);
// What the sequencer looks like to the plug-in, whatever the machine has: as it is, absent
// (as without /dev/snd/seq), or present with no ports of its own. Fake ports are listed in
// every case.
enum { QMC_SEQUENCER_AS_IS = 0, QMC_SEQUENCER_ABSENT = 1, QMC_SEQUENCER_EMPTY = 2 };
QMC_LAYER_API void QmcLayerStandInForSequencer(int standIn);

// ---- MIDI input ports (mmsystem group) ------------------------------------------------------
// Fake input ports, listed after the sequencer's readable ports in the order they were added.
// A test plays messages into one as the unit would send them.

// Adds an input port with this name (UTF-8) and returns its id for the calls below.
QMC_LAYER_API int QmcLayerAddMidiInPort(const char* utf8Name);
// While set, midiInOpen of the port fails with MMSYSERR_ALLOCATED.
QMC_LAYER_API void QmcLayerSetMidiInPortOpenFails(int port, BOOL fails);
// The port vanishes: it is listed no more, and each open handle's callback gets MIM_CLOSE.
QMC_LAYER_API void QmcLayerRemoveMidiInPort(int port);
// Plays one short message (status | data1 << 8 | data2 << 16) into the port: every started
// handle's callback gets MIM_DATA on the calling thread before this returns. Returns how many
// handles got it.
QMC_LAYER_API int QmcLayerPlayMidiIn(int port, DWORD message);
// Handles to the input port that are open now.
QMC_LAYER_API int QmcLayerMidiInPortOpenHandles(int port);

// ---- Screen loops run by a host's loop -----------------------------------------------------
// A window in a screen window (an editor in the host's X11 window) normally gets a loop with a
// thread of its own. A host that wants its UI thread to do that work (a plug-in format's run
// loop) lends its loop instead: the layer asks it to watch descriptors and to run one timer,
// and the host calls QmcLayerRunHostLoop on its UI thread when one is readable or the timer
// fires. Every call below and every callback is made on that UI thread.

typedef struct QmcScreenHostLoop {
  void* context;  // the host loop's; also the key QmcLayerRunHostLoop is called with
  // Watch fd for input from now on; FALSE when the host cannot.
  BOOL (*watchFd)(void* context, int fd);
  void (*unwatchFd)(void* context, int fd);
  // Starts the loop's one timer with this period, or changes its period; FALSE when the host
  // cannot. Never called from inside the host's timer callback.
  BOOL (*startTimer)(void* context, unsigned int periodMs);
  void (*stopTimer)(void* context);
} QmcScreenHostLoop;

// The next screen window this thread creates runs on `host` (copied; null: on a thread of its
// own again). If the host refuses a descriptor or the timer, that window gets its own thread
// after all, and the host is left as it was.
QMC_LAYER_API void QmcLayerUseHostLoopForNextScreen(const QmcScreenHostLoop* host);
// From the host's watch or timer callback: runs what the windows on the loop keyed `context`
// have waiting (screen input, posted messages, due timers, paints). fromTimer: called from the
// timer callback. A call made while another of the same loop runs returns at once.
QMC_LAYER_API void QmcLayerRunHostLoop(void* context, BOOL fromTimer);

#ifdef __cplusplus
}
#endif
