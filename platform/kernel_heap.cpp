// The process heap, on the C allocator. Sizes are kept in a small header so HeapSize works.
#include <windows.h>

#include <cstdlib>
#include <cstring>

namespace {
// 16 bytes keep the caller's block aligned as malloc's own blocks are.
struct alignas(16) BlockHeader {
  size_t bytes;
};
int processHeapTag;

BlockHeader* HeaderOf(LPCVOID memory) {
  return const_cast<BlockHeader*>(static_cast<const BlockHeader*>(memory) - 1);
}
}  // namespace

extern "C" {

HANDLE WINAPI GetProcessHeap(void) { return &processHeapTag; }

LPVOID WINAPI HeapAlloc(HANDLE, DWORD flags, size_t bytes) {
  if (bytes > SIZE_MAX - sizeof(BlockHeader)) return nullptr;
  auto* header = static_cast<BlockHeader*>(
      (flags & HEAP_ZERO_MEMORY) ? std::calloc(1, sizeof(BlockHeader) + bytes)
                                 : std::malloc(sizeof(BlockHeader) + bytes));
  if (!header) return nullptr;
  header->bytes = bytes;
  return header + 1;
}

LPVOID WINAPI HeapReAlloc(HANDLE heap, DWORD flags, LPVOID memory, size_t bytes) {
  if (!memory) return nullptr;  // as on Windows: HeapReAlloc needs an existing block
  if (bytes > SIZE_MAX - sizeof(BlockHeader)) return nullptr;
  size_t oldBytes = HeaderOf(memory)->bytes;
  auto* header =
      static_cast<BlockHeader*>(std::realloc(HeaderOf(memory), sizeof(BlockHeader) + bytes));
  if (!header) return nullptr;
  header->bytes = bytes;
  if ((flags & HEAP_ZERO_MEMORY) && bytes > oldBytes)
    std::memset(reinterpret_cast<char*>(header + 1) + oldBytes, 0, bytes - oldBytes);
  (void)heap;
  return header + 1;
}

BOOL WINAPI HeapFree(HANDLE, DWORD, LPVOID memory) {
  if (memory) std::free(HeaderOf(memory));
  return TRUE;
}

size_t WINAPI HeapSize(HANDLE, DWORD, LPCVOID memory) {
  return memory ? HeaderOf(memory)->bytes : static_cast<size_t>(-1);
}

}  // extern "C"
