/*
 * Measures the name up to its terminator or the end of the field, then converts exactly those
 * units, giving empty text on failure.
 */
#include "controller/WinMidiPortName.h"

#include <mmsystem.h>

std::string WinMidiPortName(const WCHAR* units) {
  int count = 0;
  while (count < MAXPNAMELEN && units[count] != 0) ++count;
  if (count == 0) return std::string();
  char utf8[MAXPNAMELEN * 3 + 1];
  const int bytes = WideCharToMultiByte(CP_UTF8, 0, units, count, utf8, sizeof(utf8) - 1, nullptr, nullptr);
  return bytes > 0 ? std::string(utf8, static_cast<std::size_t>(bytes)) : std::string();
}
