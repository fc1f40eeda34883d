// Conversions through the system's code-page functions.
#include "gui/Windows_UTF_Converter.h"

Windows_UTF_Converter::WideText Windows_UTF_Converter::Utf8ToUtf16(const char* text) {
  if (text == nullptr || text[0] == '\0') return WideText();
  // The -1 makes the system count the terminating zero too, so "abc" reports 4.
  int length = MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
  // Zero means the conversion failed and 1 means only the terminator; both give an empty text.
  if (length <= 1) return WideText();
  WideText wide(static_cast<size_t>(length), 0);
  MultiByteToWideChar(CP_UTF8, 0, text, -1, &wide[0], length);
  // Drops the terminator, which the string would otherwise count as a character.
  wide.resize(static_cast<size_t>(length - 1));
  return wide;
}

std::string Windows_UTF_Converter::Utf16ToUtf8(const WCHAR* text) {
  if (text == nullptr || text[0] == 0) return std::string();
  // The length is in bytes here, and the last two arguments must be null for UTF-8.
  int length = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (length <= 1) return std::string();
  std::string narrow(static_cast<size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, -1, &narrow[0], length, nullptr, nullptr);
  narrow.resize(static_cast<size_t>(length - 1));
  return narrow;
}
