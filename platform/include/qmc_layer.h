// Test hooks of the Linux Win32 layer: what a test or the host program uses to drive the
// headless layer and read what it recorded. Each group of the layer has its own section.
#pragma once

#include <windows.h>

#ifdef __cplusplus
extern "C" {
#endif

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

typedef struct QmcFolderDialogRecord {
  HWND owner;
  char title[QMC_SHELL_TEXT_SIZE];  // UTF-8
  UINT flags;
  int callbackCalled;  // the callback was called with BFFM_INITIALIZED
} QmcFolderDialogRecord;

typedef struct QmcColourDialogRecord {
  HWND owner;
  COLORREF initialColour;
  COLORREF* customColours;
  DWORD flags;
  int hookCalled;  // the hook was called with WM_INITDIALOG
  LPARAM hookParam;
} QmcColourDialogRecord;

typedef struct QmcShellExecuteRecord {
  HWND owner;
  char verb[64];
  char file[QMC_SHELL_TEXT_SIZE];
  int show;
} QmcShellExecuteRecord;

// Clears scripts, records, counts, the clipboard and module-path overrides; connected again,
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

// Makes GetModuleFileNameA/W report path for the module (NULL module: the host program),
// e.g. a Windows-style path; NULL path removes the override.
void QmcLayerSetModuleFileName(HMODULE module, const char* utf8Path);

#ifdef __cplusplus
}
#endif
