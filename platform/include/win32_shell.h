// Shell group of the Linux Win32 layer: message boxes, common dialogs, well-known folders,
// clipboard text, opening web pages, the unhandled-exception filter and global memory.
// Dialogs never show anything: they record their settings and return a scripted answer.
#pragma once

#include "win32_types.h"

// Declared at file scope so the pointers in EXCEPTION_POINTERS name these global types. Both stay
// incomplete here, so code using only this header can pass the pointers on but not read through
// them.
struct _EXCEPTION_RECORD;
struct _CONTEXT;


#ifndef WM_USER
#define WM_USER 0x0400
#endif
#ifndef WM_INITDIALOG
#define WM_INITDIALOG 0x0110
#endif
#ifndef GMEM_MOVEABLE
#define GMEM_MOVEABLE 0x0002
#endif
#ifndef GMEM_ZEROINIT
#define GMEM_ZEROINIT 0x0040
#endif
#ifndef SW_SHOWNORMAL
#define SW_SHOWNORMAL 1
#endif

// Message boxes.
#define MB_OK 0x00000000L
#define MB_OKCANCEL 0x00000001L
#define MB_ABORTRETRYIGNORE 0x00000002L
#define MB_YESNOCANCEL 0x00000003L
#define MB_YESNO 0x00000004L
#define MB_RETRYCANCEL 0x00000005L
// The low four bits hold the button set as one number, not as separate flags, so mask before
// comparing. MB_YESNO | MB_ICONWARNING is 0x34, and 0x34 & MB_TYPEMASK gives 4, which is MB_YESNO.
#define MB_TYPEMASK 0x0000000FL
#define MB_ICONERROR 0x00000010L
#define MB_ICONQUESTION 0x00000020L
// Icons are numbers too: 0x30 contains the bits of both MB_ICONERROR and MB_ICONQUESTION, so
// testing a single bit would mistake a warning for either.
#define MB_ICONWARNING 0x00000030L
#define MB_ICONINFORMATION 0x00000040L
#define MB_TOPMOST 0x00040000L
#define IDOK 1
#define IDCANCEL 2
#define IDABORT 3
#define IDRETRY 4
#define IDIGNORE 5
#define IDYES 6
#define IDNO 7

// Common dialogs.
typedef UINT_PTR(CALLBACK* LPOFNHOOKPROC)(HWND, UINT, WPARAM, LPARAM);
typedef UINT_PTR(CALLBACK* LPCCHOOKPROC)(HWND, UINT, WPARAM, LPARAM);

typedef struct tagOFNA {
  DWORD lStructSize;
  HWND hwndOwner;
  HINSTANCE hInstance;
  // A run of zero-terminated strings closed by an empty one. strlen stops after the first string,
  // so a copy must look for two zero bytes in a row.
  LPCSTR lpstrFilter;
  LPSTR lpstrCustomFilter;
  DWORD nMaxCustFilter;
  DWORD nFilterIndex;
  // Used in both directions: it holds the suggested name on entry and the chosen path after a
  // confirmed dialog. It must therefore be writable and start as a valid string, with nMaxFile
  // giving its capacity.
  LPSTR lpstrFile;
  DWORD nMaxFile;
  LPSTR lpstrFileTitle;
  DWORD nMaxFileTitle;
  LPCSTR lpstrInitialDir;
  LPCSTR lpstrTitle;
  DWORD Flags;
  WORD nFileOffset;
  WORD nFileExtension;
  LPCSTR lpstrDefExt;
  LPARAM lCustData;
  LPOFNHOOKPROC lpfnHook;
  LPCSTR lpTemplateName;
  void* pvReserved;
  DWORD dwReserved;
  DWORD FlagsEx;
} OPENFILENAMEA, *LPOPENFILENAMEA;

#define OFN_READONLY 0x00000001
#define OFN_OVERWRITEPROMPT 0x00000002
#define OFN_HIDEREADONLY 0x00000004
#define OFN_NOCHANGEDIR 0x00000008
#define OFN_PATHMUSTEXIST 0x00000800
#define OFN_FILEMUSTEXIST 0x00001000
#define OFN_EXPLORER 0x00080000

typedef struct tagCHOOSECOLORA {
  DWORD lStructSize;
  HWND hwndOwner;
  // Typed HWND, unlike hInstance in OPENFILENAMEA, so a module handle needs a cast here.
  HWND hInstance;
  // Carries the starting colour in, when CC_RGBINIT is set, and the chosen colour out.
  COLORREF rgbResult;
  COLORREF* lpCustColors;
  DWORD Flags;
  LPARAM lCustData;
  LPCCHOOKPROC lpfnHook;
  LPCSTR lpTemplateName;
} CHOOSECOLORA, *LPCHOOSECOLORA;

#define CC_RGBINIT 0x00000001
#define CC_FULLOPEN 0x00000002
#define CC_PREVENTFULLOPEN 0x00000004
#define CC_ENABLEHOOK 0x00000010
#define CC_SOLIDCOLOR 0x00000080
#define CC_ANYCOLOR 0x00000100

// Shell folders and the folder browser.
typedef struct _SHITEMID {
  // Size of the whole item in bytes, these two included; abID is really as long as cb says. An
  // item with 10 data bytes has cb 12, and the next item starts 12 bytes on. A cb of 0 ends the
  // list.
  WORD cb;
  BYTE abID[1];
} SHITEMID;
typedef struct _ITEMIDLIST {
  SHITEMID mkid;
} ITEMIDLIST, *LPITEMIDLIST;
typedef const ITEMIDLIST* LPCITEMIDLIST;
typedef ITEMIDLIST* PIDLIST_ABSOLUTE;
typedef const ITEMIDLIST* PCIDLIST_ABSOLUTE;

// The last argument is the lParam of BROWSEINFOW, which lets the callback reach its caller's
// state. On BFFM_INITIALIZED it can send BFFM_SETSELECTIONW to hwnd to preselect a folder.
typedef int(CALLBACK* BFFCALLBACK)(HWND hwnd, UINT message, LPARAM lParam, LPARAM data);

typedef struct _browseinfoW {
  HWND hwndOwner;
  PCIDLIST_ABSOLUTE pidlRoot;
  LPWSTR pszDisplayName;
  LPCWSTR lpszTitle;
  UINT ulFlags;
  BFFCALLBACK lpfn;
  LPARAM lParam;
  int iImage;
} BROWSEINFOW, *LPBROWSEINFOW;

#define BIF_RETURNONLYFSDIRS 0x00000001
#define BIF_NEWDIALOGSTYLE 0x00000040
#define BFFM_INITIALIZED 1
#define BFFM_SETSELECTIONW (WM_USER + 103)

// Folder ids are plain numbers, and 0 is a real folder, so zero cannot mean "no folder".
#define CSIDL_DESKTOP 0x0000
#define CSIDL_PERSONAL 0x0005
#define CSIDL_APPDATA 0x001a
#define CSIDL_LOCAL_APPDATA 0x001c
#define CSIDL_COMMON_APPDATA 0x0023
#define SHGFP_TYPE_CURRENT 0

#ifndef S_OK
#define S_OK ((HRESULT)0L)
#endif
#ifndef E_FAIL
#define E_FAIL ((HRESULT)0x80004005L)
#endif
#ifndef SUCCEEDED
#define SUCCEEDED(hr) (((HRESULT)(hr)) >= 0)
#endif
#ifndef FAILED
#define FAILED(hr) (((HRESULT)(hr)) < 0)
#endif
#ifndef STDMETHODCALLTYPE
#define STDMETHODCALLTYPE
#endif

// The shell's allocator, a COM interface; only its memory members do anything here.
typedef struct _GUID {
  DWORD Data1;
  WORD Data2;
  WORD Data3;
  BYTE Data4[8];
} GUID, IID;
#ifdef __cplusplus
typedef const IID& REFIID;
// The order of the virtual functions fixes their slots in the table callers use, so keep it here
// and in IMalloc. There is no virtual destructor: lifetime goes through AddRef and Release, not
// delete.
struct IUnknown {
  virtual HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) = 0;
  virtual ULONG STDMETHODCALLTYPE AddRef() = 0;
  virtual ULONG STDMETHODCALLTYPE Release() = 0;
};
struct IMalloc : public IUnknown {
  virtual void* STDMETHODCALLTYPE Alloc(size_t size) = 0;
  virtual void* STDMETHODCALLTYPE Realloc(void* block, size_t size) = 0;
  virtual void STDMETHODCALLTYPE Free(void* block) = 0;
  virtual size_t STDMETHODCALLTYPE GetSize(void* block) = 0;
  virtual int STDMETHODCALLTYPE DidAlloc(void* block) = 0;
  virtual void STDMETHODCALLTYPE HeapMinimize() = 0;
};
typedef IMalloc* LPMALLOC;
#endif

// Clipboard.
#define CF_TEXT 1
#define CF_UNICODETEXT 13

// Web.
#define INTERNET_CONNECTION_MODEM 0x01
#define INTERNET_CONNECTION_LAN 0x02

// Unhandled exceptions.
typedef struct _EXCEPTION_POINTERS {
  struct _EXCEPTION_RECORD* ExceptionRecord;
  struct _CONTEXT* ContextRecord;
} EXCEPTION_POINTERS, *PEXCEPTION_POINTERS;
typedef LONG(WINAPI* PTOP_LEVEL_EXCEPTION_FILTER)(EXCEPTION_POINTERS* exceptionInfo);
typedef PTOP_LEVEL_EXCEPTION_FILTER LPTOP_LEVEL_EXCEPTION_FILTER;
#define EXCEPTION_EXECUTE_HANDLER 1
#define EXCEPTION_CONTINUE_SEARCH 0

#ifdef __cplusplus
extern "C" {
#endif

int WINAPI MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type);
int WINAPI MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type);

BOOL WINAPI GetOpenFileNameA(LPOPENFILENAMEA settings);
BOOL WINAPI GetSaveFileNameA(LPOPENFILENAMEA settings);
BOOL WINAPI ChooseColorA(LPCHOOSECOLORA settings);

// The caller owns the returned list and frees it with Free of the allocator from SHGetMalloc,
// after SHGetPathFromIDListW has read the path. Until then QmcLayerLiveItemLists counts it.
PIDLIST_ABSOLUTE WINAPI SHBrowseForFolderW(LPBROWSEINFOW settings);
// No capacity is passed, so the buffer must hold MAX_PATH characters; the same goes for the two
// folder calls below.
BOOL WINAPI SHGetPathFromIDListW(PCIDLIST_ABSOLUTE list, LPWSTR path);
#ifdef __cplusplus
HRESULT WINAPI SHGetMalloc(IMalloc** allocator);
#endif
BOOL WINAPI SHGetSpecialFolderPathW(HWND owner, LPWSTR path, int csidl, BOOL create);
// Success is S_OK, which is 0, while SHGetSpecialFolderPathW reports success as nonzero. The path
// and csidl arguments also swap places, so the two calls are not interchangeable.
HRESULT WINAPI SHGetFolderPathW(HWND owner, int csidl, HANDLE token, DWORD flags, LPWSTR path);

// Can fail while another holder has the clipboard, so check the result before going on. Each
// successful open needs a CloseClipboard.
BOOL WINAPI OpenClipboard(HWND owner);
BOOL WINAPI CloseClipboard(void);
BOOL WINAPI EmptyClipboard(void);
BOOL WINAPI IsClipboardFormatAvailable(UINT format);
HANDLE WINAPI GetClipboardData(UINT format);
// Once this succeeds the clipboard owns the memory and the caller must not free it; after a
// failure it is still the caller's.
HANDLE WINAPI SetClipboardData(UINT format, HANDLE data);

// The result is a number dressed as a handle: cast it to INT_PTR and compare with 32. 33 means
// success, 32 still means failure.
HINSTANCE WINAPI ShellExecuteA(HWND owner, LPCSTR verb, LPCSTR file, LPCSTR parameters,
                               LPCSTR directory, INT show);
BOOL WINAPI InternetGetConnectedState(LPDWORD flags, DWORD reserved);

// Kernel calls that belong with the clipboard and crash handling.
LPTOP_LEVEL_EXCEPTION_FILTER WINAPI SetUnhandledExceptionFilter(LPTOP_LEVEL_EXCEPTION_FILTER filter);
// With GMEM_MOVEABLE the result is a handle, not an address; get the bytes through GlobalLock and
// pair it with GlobalUnlock.
HGLOBAL WINAPI GlobalAlloc(UINT flags, size_t bytes);
LPVOID WINAPI GlobalLock(HGLOBAL memory);
BOOL WINAPI GlobalUnlock(HGLOBAL memory);
HGLOBAL WINAPI GlobalFree(HGLOBAL memory);

#ifdef __cplusplus
}
#endif
