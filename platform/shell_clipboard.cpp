// Clipboard text held by the layer, and the movable global memory that carries it.
#include <cstdlib>
#include <cstring>

#include "shell_state.h"

namespace {

// A global memory block: its size in front of the bytes GlobalLock hands out.
struct GlobalBlock {
  std::size_t size;
  int locks;
  // Aligned for every standard type, since callers store what they like here. The array is only
  // the start: GlobalAlloc reserves the rest behind it. The handle is the block's address, not
  // this one, so GlobalLock must be used to reach the bytes.
  alignas(std::max_align_t) unsigned char bytes[1];
};

GlobalBlock* BlockOf(HGLOBAL memory) { return reinterpret_cast<GlobalBlock*>(memory); }

// The clipboard owns what it hands out until the next request, as the system's does.
HGLOBAL HandOut(const void* bytes, std::size_t size) {
  // One block is kept for both formats, so a pointer from an earlier GetClipboardData dies at the
  // next request that returns data. The callers hold shell.mutex, which also guards this static.
  static HGLOBAL handedOut = nullptr;
  if (handedOut) GlobalFree(handedOut);
  handedOut = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
  if (handedOut) std::memcpy(BlockOf(handedOut)->bytes, bytes, size);
  return handedOut;
}

}  // namespace

extern "C" {

HGLOBAL WINAPI GlobalAlloc(UINT flags, size_t bytes) {
  // One byte more than asked, so a request for zero bytes still has a byte behind the header. On a
  // 64-bit build the header takes 16 bytes, and a request for 10 allocates 27.
  auto* block = static_cast<GlobalBlock*>(std::malloc(offsetof(GlobalBlock, bytes) + bytes + 1));
  if (!block) return nullptr;
  block->size = bytes;
  block->locks = 0;
  if (flags & GMEM_ZEROINIT) std::memset(block->bytes, 0, bytes + 1);
  return reinterpret_cast<HGLOBAL>(block);
}

LPVOID WINAPI GlobalLock(HGLOBAL memory) {
  if (!memory) return nullptr;
  ++BlockOf(memory)->locks;
  return BlockOf(memory)->bytes;
}

BOOL WINAPI GlobalUnlock(HGLOBAL memory) {
  if (!memory || BlockOf(memory)->locks == 0) return FALSE;
  // With two locks the first unlock returns TRUE (one left) and the second FALSE (none left), so
  // FALSE is also the normal end.
  return --BlockOf(memory)->locks > 0 ? TRUE : FALSE;
}

HGLOBAL WINAPI GlobalFree(HGLOBAL memory) {
  std::free(memory);
  return nullptr;
}

BOOL WINAPI OpenClipboard(HWND) {
  ShellState& shell = Shell();
  std::lock_guard<std::mutex> lock(shell.mutex);
  // No owner is kept: a second open fails, even on the same thread, until CloseClipboard.
  if (shell.clipboardBusy || shell.clipboardOpen) return FALSE;
  shell.clipboardOpen = true;
  return TRUE;
}

BOOL WINAPI CloseClipboard(void) {
  ShellState& shell = Shell();
  std::lock_guard<std::mutex> lock(shell.mutex);
  if (!shell.clipboardOpen) return FALSE;
  shell.clipboardOpen = false;
  return TRUE;
}

BOOL WINAPI EmptyClipboard(void) {
  ShellState& shell = Shell();
  std::lock_guard<std::mutex> lock(shell.mutex);
  if (!shell.clipboardOpen) return FALSE;
  shell.clipboardHasText = false;
  shell.clipboardText.clear();
  return TRUE;
}

BOOL WINAPI IsClipboardFormatAvailable(UINT format) {
  ShellState& shell = Shell();
  std::lock_guard<std::mutex> lock(shell.mutex);
  return (format == CF_UNICODETEXT || format == CF_TEXT) && shell.clipboardHasText;
}

HANDLE WINAPI GetClipboardData(UINT format) {
  ShellState& shell = Shell();
  std::lock_guard<std::mutex> lock(shell.mutex);
  if (!shell.clipboardOpen || !shell.clipboardHasText) return nullptr;
  if (format == CF_TEXT) {
    std::string narrow = ShellNarrow(shell.clipboardText);
    return HandOut(narrow.c_str(), narrow.size() + 1);
  }
  if (format != CF_UNICODETEXT) return nullptr;
  // The size is in bytes and includes the terminator: "ab" takes (2 + 1) * 2 = 6.
  return HandOut(shell.clipboardText.c_str(), (shell.clipboardText.size() + 1) * sizeof(char16_t));
}

HANDLE WINAPI SetClipboardData(UINT format, HANDLE data) {
  ShellState& shell = Shell();
  std::lock_guard<std::mutex> lock(shell.mutex);
  if (!shell.clipboardOpen || format != CF_UNICODETEXT || !data) return nullptr;
  const auto* text = reinterpret_cast<const char16_t*>(BlockOf(static_cast<HGLOBAL>(data))->bytes);
  // Copies up to the first zero unit, so the block must be terminated; after the copy it can be
  // freed.
  shell.clipboardText = text;
  shell.clipboardHasText = true;
  GlobalFree(static_cast<HGLOBAL>(data));  // the clipboard takes ownership
  return data;
}

void QmcLayerSetClipboardText(const char* utf8Text) {
  ShellState& shell = Shell();
  std::lock_guard<std::mutex> lock(shell.mutex);
  // Null means no text, while an empty string still counts as text being there.
  shell.clipboardHasText = utf8Text != nullptr;
  shell.clipboardText = utf8Text ? ShellWiden(utf8Text) : std::u16string();
}

void QmcLayerSetClipboardBusy(int busy) {
  std::lock_guard<std::mutex> lock(Shell().mutex);
  Shell().clipboardBusy = busy != 0;
}

int QmcLayerClipboardIsOpen(void) {
  std::lock_guard<std::mutex> lock(Shell().mutex);
  return Shell().clipboardOpen ? 1 : 0;
}

}  // extern "C"
