/*
 * Builds strings for a file dialog and a crash dump. The functions share no state. The two that
 * can fail clear a usable output first and fill it only once every check has passed, so a false
 * return leaves no partial text.
 */
#include "gui/DialogText.h"

#include <cstdio>
#include <cstring>
#include <sstream>

namespace DialogText {

std::string FolderOfPath(const std::string& path) {
  const std::size_t separator = path.find_last_of("\\/");
  if (separator == std::string::npos || separator + 1 == path.size()) return std::string();
  return path.substr(0, separator + 1);
}

bool BuildFileFilter(const char* extensions, std::string& filter, std::string& defaultExtension,
                     std::size_t filterSize) {
  filter.clear();
  defaultExtension.clear();
  if (!extensions) return false;
  std::istringstream words(extensions);
  std::string word;
  std::string pattern;
  std::string first;
  while (words >> word) {
    if (first.empty()) first = word;
    if (!pattern.empty()) pattern += ';';
    pattern += "*." + word;
  }
  // Pattern, zero, pattern, zero, closing zero.
  if (first.empty() || first.size() >= 16 || pattern.size() * 2 + 3 > filterSize) return false;
  filter = pattern;
  // The zeros are pushed singly because appending a C string stops at its first zero. "fxp" gives
  // "*.fxp" twice plus three zeros, 13 bytes.
  filter.push_back('\0');
  filter += pattern;
  filter.push_back('\0');
  filter.push_back('\0');
  defaultExtension = first;
  return true;
}

bool CrashDumpName(const char* executablePath, int year, int month, int day, int hour, int minute,
                   int second, char* out, std::size_t outSize) {
  if (!out || outSize == 0) return false;
  out[0] = '\0';
  if (!executablePath) return false;
  const std::size_t length = std::strlen(executablePath);
  if (length < 4) return false;
  char stamp[64];
  const int stampLength = std::snprintf(stamp, sizeof stamp, "_%4d%02d%02d_%02d%02d%02d.dmp", year, month,
                                        day, hour, minute, second);
  // With a four-digit year the stamp has 20 characters, so a 12-character path keeps 8 and needs 8
  // + 20 + 1 = 29 bytes.
  if (stampLength < 0 || length - 4 + static_cast<std::size_t>(stampLength) + 1 > outSize) return false;
  std::memcpy(out, executablePath, length - 4);
  std::memcpy(out + length - 4, stamp, static_cast<std::size_t>(stampLength) + 1);
  return true;
}

}  // namespace DialogText
