// UTF-8 and UTF-16 conversion with the system's calling rules. On Linux the locale's
// multibyte code page (CP_ACP) is UTF-8 as well. Weak, so a fuller kernel group wins.
#include <string>

#include "shell_state.h"

namespace {

// Counts a text given as (pointer, count) where -1 means "up to and with the terminator".
template <typename Char>
std::basic_string<Char> TakeText(const Char* text, int count) {
  if (count < 0) return std::basic_string<Char>(text) + Char(0);
  return std::basic_string<Char>(text, static_cast<std::size_t>(count));
}

// The system's rule for output: size 0 asks for the needed count, too small a buffer fails.
template <typename Char>
int PutText(const std::basic_string<Char>& text, Char* out, int size) {
  if (size == 0) return static_cast<int>(text.size());
  if (!out || static_cast<std::size_t>(size) < text.size()) return 0;
  text.copy(out, text.size());
  return static_cast<int>(text.size());
}

}  // namespace

extern "C" {

__attribute__((weak)) int WINAPI MultiByteToWideChar(UINT, DWORD, LPCSTR text, int bytes,
                                                     LPWSTR wide, int wideSize) {
  if (!text || bytes == 0 || wideSize < 0) return 0;
  return PutText(ShellWiden(TakeText(text, bytes)), wide, wideSize);
}

__attribute__((weak)) int WINAPI WideCharToMultiByte(UINT, DWORD, LPCWSTR wide, int wideCount,
                                                     LPSTR text, int size, LPCSTR, BOOL* usedDefault) {
  if (usedDefault) *usedDefault = FALSE;
  if (!wide || wideCount == 0 || size < 0) return 0;
  return PutText(ShellNarrow(TakeText(wide, wideCount)), text, size);
}

}  // extern "C"
