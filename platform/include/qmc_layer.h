// Test and build hooks of the Linux Win32 layer. Not part of the Win32 API; never used on Windows.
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

#ifdef __cplusplus
}
#endif
