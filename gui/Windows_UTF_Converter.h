// UTF-8 <-> UTF-16 conversion for the wide-character system calls.
#pragma once

#include <windows.h>

#include <string>

class Windows_UTF_Converter {
 public:
  typedef std::basic_string<WCHAR> WideText;

  static WideText Utf8ToUtf16(const char* text);
  static std::string Utf16ToUtf8(const WCHAR* text);
};
