// Basic Win32 types and handle kinds shared by every group of the Linux layer.
#pragma once

#include <cstddef>
#include <cstdint>

#define WINAPI
#define CALLBACK
#define APIENTRY

typedef int BOOL;
typedef unsigned char BYTE;
typedef uint16_t WORD;
typedef uint32_t DWORD;
typedef uint64_t ULONGLONG;
// Fixed at 32 bits because long has 64 on 64-bit Linux, which would change the layout of
// structures such as RECT and BITMAPINFOHEADER.
typedef int32_t LONG;
typedef uint32_t ULONG;
typedef int INT;
typedef unsigned int UINT;
typedef char CHAR;
// A 16-bit unit, where Linux wchar_t has 32, so literals need u"..." rather than L"...".
// Characters above 0xFFFF take two units.
typedef char16_t WCHAR;
typedef intptr_t INT_PTR;
typedef uintptr_t UINT_PTR;
typedef intptr_t LONG_PTR;
typedef uintptr_t ULONG_PTR;
typedef ULONG_PTR DWORD_PTR;
typedef UINT_PTR WPARAM;
typedef LONG_PTR LPARAM;
typedef LONG_PTR LRESULT;
typedef DWORD COLORREF;
typedef long HRESULT;

typedef void* LPVOID;
typedef const void* LPCVOID;
typedef char* LPSTR;
typedef const char* LPCSTR;
typedef WCHAR* LPWSTR;
typedef const WCHAR* LPCWSTR;
typedef BYTE* LPBYTE;
typedef DWORD* LPDWORD;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

// Handles are opaque pointers to distinct incomplete types, as in the real headers.
#define QMC_DECLARE_HANDLE(name) \
  struct name##__;               \
  typedef struct name##__* name
QMC_DECLARE_HANDLE(HWND);
QMC_DECLARE_HANDLE(HDC);
QMC_DECLARE_HANDLE(HBITMAP);
QMC_DECLARE_HANDLE(HFONT);
QMC_DECLARE_HANDLE(HBRUSH);
QMC_DECLARE_HANDLE(HPEN);
QMC_DECLARE_HANDLE(HRGN);
QMC_DECLARE_HANDLE(HMENU);
QMC_DECLARE_HANDLE(HCURSOR);
QMC_DECLARE_HANDLE(HICON);
QMC_DECLARE_HANDLE(HINSTANCE);
QMC_DECLARE_HANDLE(HKEY);
QMC_DECLARE_HANDLE(HRSRC);
QMC_DECLARE_HANDLE(HGLOBAL);
QMC_DECLARE_HANDLE(HMONITOR);
typedef HINSTANCE HMODULE;
typedef void* HANDLE;
// Being void*, it accepts a bitmap or font handle without a cast, but C++ needs a cast to turn it
// back.
typedef void* HGDIOBJ;

typedef struct tagRECT {
  LONG left;
  LONG top;
  LONG right;
  LONG bottom;
} RECT, *LPRECT;
typedef const RECT* LPCRECT;

typedef struct tagPOINT {
  LONG x;
  LONG y;
} POINT, *LPPOINT;

typedef struct tagSIZE {
  LONG cx;
  LONG cy;
} SIZE, *LPSIZE;

// Packs a 16-bit id into a pointer: 101 becomes address 0x65. Test with IS_INTRESOURCE before
// reading it as a string.
#define MAKEINTRESOURCEA(i) ((LPSTR)(ULONG_PTR)((WORD)(i)))
// The result is unsigned: a packed coordinate of -5 reads as 65531 unless cast to a signed 16-bit
// type.
#define LOWORD(l) ((WORD)(((DWORD_PTR)(l)) & 0xffff))
#define HIWORD(l) ((WORD)((((DWORD_PTR)(l)) >> 16) & 0xffff))
#define LOBYTE(w) ((BYTE)(((DWORD_PTR)(w)) & 0xff))
// Red sits in the low byte: RGB(0x12, 0x34, 0x56) gives 0x00563412. Pixel words of the form
// 0xAARRGGBB hold red and blue the other way round, so convert between them.
#define RGB(r, g, b) ((COLORREF)(((BYTE)(r) | ((WORD)((BYTE)(g)) << 8)) | (((DWORD)(BYTE)(b)) << 16)))
#define GetRValue(rgb) (LOBYTE(rgb))
#define GetGValue(rgb) (LOBYTE(((WORD)(rgb)) >> 8))
#define GetBValue(rgb) (LOBYTE((rgb) >> 16))
#define MAX_PATH 260
