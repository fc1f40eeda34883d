// Windows: the plug-in module reaches the C runtime's allocator and the system's waiting calls
// through its import table; the host points those entries at counting wrappers that pass each
// call on. The module's own statically linked C++ allocator ends in malloc, so it counts too.
#include "tools/hostcheck/CallCounter.h"
#include "tools/hostcheck/CallCounterTally.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
using CallCounter::Tally::CountAllocation;
using CallCounter::Tally::CountBlocking;

// The entries the module had before patching, called by the wrappers.
void*(__cdecl* realMalloc)(size_t) = nullptr;
void*(__cdecl* realCalloc)(size_t, size_t) = nullptr;
void*(__cdecl* realRealloc)(void*, size_t) = nullptr;
// HeapAlloc calls that the C runtime makes inside malloc go through the runtime's own import
// table, so one malloc from the module is not counted twice.
LPVOID(WINAPI* realHeapAlloc)(HANDLE, DWORD, SIZE_T) = nullptr;
LPVOID(WINAPI* realHeapReAlloc)(HANDLE, DWORD, LPVOID, SIZE_T) = nullptr;
HLOCAL(WINAPI* realLocalAlloc)(UINT, SIZE_T) = nullptr;
HGLOBAL(WINAPI* realGlobalAlloc)(UINT, SIZE_T) = nullptr;
void(WINAPI* realSleep)(DWORD) = nullptr;
DWORD(WINAPI* realSleepEx)(DWORD, BOOL) = nullptr;
DWORD(WINAPI* realWaitForSingleObject)(HANDLE, DWORD) = nullptr;
DWORD(WINAPI* realWaitForSingleObjectEx)(HANDLE, DWORD, BOOL) = nullptr;
DWORD(WINAPI* realWaitForMultipleObjects)(DWORD, const HANDLE*, BOOL, DWORD) = nullptr;
HANDLE(WINAPI* realCreateFileA)(LPCSTR, DWORD, DWORD, LPSECURITY_ATTRIBUTES, DWORD, DWORD, HANDLE) = nullptr;
HANDLE(WINAPI* realCreateFileW)(LPCWSTR, DWORD, DWORD, LPSECURITY_ATTRIBUTES, DWORD, DWORD, HANDLE) = nullptr;
FILE*(__cdecl* realFopen)(const char*, const char*) = nullptr;
FILE*(__cdecl* realWfopen)(const wchar_t*, const wchar_t*) = nullptr;
int(WINAPI* realMessageBoxA)(HWND, LPCSTR, LPCSTR, UINT) = nullptr;
int(WINAPI* realMessageBoxW)(HWND, LPCWSTR, LPCWSTR, UINT) = nullptr;

// Each wrapper needs the exact signature and calling convention of the function it replaces,
// because the module calls it through the old slot. It passes the call on whether or not this
// thread is counting.
void* __cdecl CountedMalloc(size_t size) { CountAllocation(); return realMalloc(size); }
void* __cdecl CountedCalloc(size_t count, size_t size) { CountAllocation(); return realCalloc(count, size); }
// Counts one allocation for each call, even when the block shrinks or stays where it is. Freeing
// is not hooked at all.
void* __cdecl CountedRealloc(void* p, size_t size) { CountAllocation(); return realRealloc(p, size); }
LPVOID WINAPI CountedHeapAlloc(HANDLE heap, DWORD flags, SIZE_T size) {
  CountAllocation();
  return realHeapAlloc(heap, flags, size);
}
LPVOID WINAPI CountedHeapReAlloc(HANDLE heap, DWORD flags, LPVOID p, SIZE_T size) {
  CountAllocation();
  return realHeapReAlloc(heap, flags, p, size);
}
HLOCAL WINAPI CountedLocalAlloc(UINT flags, SIZE_T size) { CountAllocation(); return realLocalAlloc(flags, size); }
HGLOBAL WINAPI CountedGlobalAlloc(UINT flags, SIZE_T size) { CountAllocation(); return realGlobalAlloc(flags, size); }
// Counted whatever the duration, so Sleep(0) is a blocking call too.
void WINAPI CountedSleep(DWORD ms) { CountBlocking(); realSleep(ms); }
DWORD WINAPI CountedSleepEx(DWORD ms, BOOL alertable) { CountBlocking(); return realSleepEx(ms, alertable); }
// A poll with a timeout of 0 counts the same as a real wait; the wrapper does not look at the
// timeout.
DWORD WINAPI CountedWaitForSingleObject(HANDLE h, DWORD ms) { CountBlocking(); return realWaitForSingleObject(h, ms); }
DWORD WINAPI CountedWaitForSingleObjectEx(HANDLE h, DWORD ms, BOOL alertable) {
  CountBlocking();
  return realWaitForSingleObjectEx(h, ms, alertable);
}
DWORD WINAPI CountedWaitForMultipleObjects(DWORD n, const HANDLE* h, BOOL all, DWORD ms) {
  CountBlocking();
  return realWaitForMultipleObjects(n, h, all, ms);
}
// File access is noted when the file is opened; reads and writes on an open handle have no hook.
HANDLE WINAPI CountedCreateFileA(LPCSTR a, DWORD b, DWORD c, LPSECURITY_ATTRIBUTES d, DWORD e, DWORD f, HANDLE g) {
  CountBlocking();
  return realCreateFileA(a, b, c, d, e, f, g);
}
HANDLE WINAPI CountedCreateFileW(LPCWSTR a, DWORD b, DWORD c, LPSECURITY_ATTRIBUTES d, DWORD e, DWORD f, HANDLE g) {
  CountBlocking();
  return realCreateFileW(a, b, c, d, e, f, g);
}
FILE* __cdecl CountedFopen(const char* path, const char* mode) { CountBlocking(); return realFopen(path, mode); }
FILE* __cdecl CountedWfopen(const wchar_t* path, const wchar_t* mode) { CountBlocking(); return realWfopen(path, mode); }
// The count comes before the real call, which returns only when the box is dismissed.
int WINAPI CountedMessageBoxA(HWND w, LPCSTR t, LPCSTR c, UINT f) { CountBlocking(); return realMessageBoxA(w, t, c, f); }
int WINAPI CountedMessageBoxW(HWND w, LPCWSTR t, LPCWSTR c, UINT f) { CountBlocking(); return realMessageBoxW(w, t, c, f); }

// One import to redirect: its name, the wrapper to put in its slot, and the address of the pointer
// the wrapper calls, which PatchSlot fills in.
struct Hook {
  const char* name;
  void* replacement;
  void** original;
};

// The casts discard the function types, so the compiler will not notice a wrapper paired with the
// wrong real pointer. The three arguments of a row must be matched by hand.
#define HOSTCHECK_HOOK(name, wrapper, real) {name, reinterpret_cast<void*>(&wrapper), reinterpret_cast<void**>(&real)}
// To count another call, add a real pointer, a wrapper and a row here. Names are compared exactly,
// so the A and W forms of a function need separate rows.
const Hook kHooks[] = {
    HOSTCHECK_HOOK("malloc", CountedMalloc, realMalloc),
    HOSTCHECK_HOOK("calloc", CountedCalloc, realCalloc),
    HOSTCHECK_HOOK("realloc", CountedRealloc, realRealloc),
    HOSTCHECK_HOOK("HeapAlloc", CountedHeapAlloc, realHeapAlloc),
    HOSTCHECK_HOOK("HeapReAlloc", CountedHeapReAlloc, realHeapReAlloc),
    HOSTCHECK_HOOK("LocalAlloc", CountedLocalAlloc, realLocalAlloc),
    HOSTCHECK_HOOK("GlobalAlloc", CountedGlobalAlloc, realGlobalAlloc),
    HOSTCHECK_HOOK("Sleep", CountedSleep, realSleep),
    HOSTCHECK_HOOK("SleepEx", CountedSleepEx, realSleepEx),
    HOSTCHECK_HOOK("WaitForSingleObject", CountedWaitForSingleObject, realWaitForSingleObject),
    HOSTCHECK_HOOK("WaitForSingleObjectEx", CountedWaitForSingleObjectEx, realWaitForSingleObjectEx),
    HOSTCHECK_HOOK("WaitForMultipleObjects", CountedWaitForMultipleObjects, realWaitForMultipleObjects),
    HOSTCHECK_HOOK("CreateFileA", CountedCreateFileA, realCreateFileA),
    HOSTCHECK_HOOK("CreateFileW", CountedCreateFileW, realCreateFileW),
    HOSTCHECK_HOOK("fopen", CountedFopen, realFopen),
    HOSTCHECK_HOOK("_wfopen", CountedWfopen, realWfopen),
    HOSTCHECK_HOOK("MessageBoxA", CountedMessageBoxA, realMessageBoxA),
    HOSTCHECK_HOOK("MessageBoxW", CountedMessageBoxW, realMessageBoxW),
};
#undef HOSTCHECK_HOOK

// Redirects one import slot and keeps the address it held before.
void PatchSlot(ULONG_PTR* slot, const Hook& hook) {
  DWORD protection = 0;
  // Import slots may lie in read-only memory, where a plain write would fault. If the protection
  // cannot be changed, the slot keeps its old target.
  if (!VirtualProtect(slot, sizeof(*slot), PAGE_READWRITE, &protection)) return;
  // Saved before the slot changes, so a wrapper reached from another thread straight afterwards
  // already has a target. Only the first address is kept: if the module is patched again the slot
  // holds the wrapper, and saving that would make the wrapper call itself without end.
  if (!*hook.original) *hook.original = reinterpret_cast<void*>(*slot);
  *slot = reinterpret_cast<ULONG_PTR>(hook.replacement);
  // Puts the old protection back. The call fails without somewhere to store the protection it
  // replaces, so the same variable is reused.
  VirtualProtect(slot, sizeof(*slot), protection, &protection);
}

// Walks the module's import directory and patches every entry named in kHooks; returns how
// many allocator entries were found (a module without any cannot be counted).
int PatchImports(HMODULE module) {
  // A module handle is the address where the image is loaded, and the offsets in its headers are
  // relative to it.
  BYTE* base = reinterpret_cast<BYTE*>(module);
  const IMAGE_DOS_HEADER* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  const IMAGE_NT_HEADERS* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY& directory = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  // A module without an import directory gives 0, which Prepare reports as failure.
  if (directory.VirtualAddress == 0) return 0;
  int allocators = 0;
  // One descriptor for each imported library; the list ends with a zeroed one.
  for (const IMAGE_IMPORT_DESCRIPTOR* library = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + directory.VirtualAddress);
       library->Name != 0; ++library) {
    const DWORD namesAt = library->OriginalFirstThunk ? library->OriginalFirstThunk : library->FirstThunk;
    const IMAGE_THUNK_DATA* names = reinterpret_cast<const IMAGE_THUNK_DATA*>(base + namesAt);
    IMAGE_THUNK_DATA* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + library->FirstThunk);
    // The two arrays run in parallel: an entry in names tells which function the slot at the same
    // index calls. Both advance in the loop header, so the continue below keeps them in step.
    for (; names->u1.AddressOfData != 0; ++names, ++slots) {
      // An import by ordinal carries no name, so it cannot be matched against kHooks and stays as
      // it is.
      if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
      const IMAGE_IMPORT_BY_NAME* byName = reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
      const char* name = reinterpret_cast<const char*>(byName->Name);
      for (const Hook& hook : kHooks) {
        if (std::strcmp(name, hook.name) != 0) continue;
        // The module's calls to this import go through this address, so changing it redirects them
        // all without touching code.
        PatchSlot(reinterpret_cast<ULONG_PTR*>(&slots->u1.Function), hook);
        // Only malloc adds to the result, though the other allocators are patched as well. A
        // module importing malloc, free and Sleep has two slots patched and returns 1; one
        // importing only HeapAlloc returns 0.
        if (hook.original == reinterpret_cast<void**>(&realMalloc)) ++allocators;
      }
    }
  }
  return allocators;
}
}  // namespace

namespace CallCounter {
// The module must be loaded already. whyNot is written only on failure and must then point to a
// string. Nothing is unpatched afterwards, not even when this returns false; the wrappers just
// pass calls on while no count is running.
bool Prepare(void* moduleHandle, std::string* whyNot) {
  if (!moduleHandle || PatchImports(static_cast<HMODULE>(moduleHandle)) == 0) {
    *whyNot = "the module imports no malloc to count";
    return false;
  }
  return true;
}
}  // namespace CallCounter
