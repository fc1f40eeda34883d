// The text work behind the editor's dialogs and crash dumps, kept free of system calls.
#pragma once

#include <cstddef>
#include <string>

namespace DialogText {

// The folder part of a full path, up to and including its last separator ('\' or '/'; the
// system accepts both). Empty when the path has no separator or ends with one.
std::string FolderOfPath(const std::string& path);

// The file dialog's filter for space-separated extensions ("fxp wav"): the pattern
// "*.fxp;*.wav", a zero byte, the pattern again, a zero byte and a closing zero byte, so the
// pattern is its own description; the default extension is the first word. Returns false,
// leaving both empty, when there is no word, the filter would not fit in filterSize bytes or
// the first word has 16 characters or more.
bool BuildFileFilter(const char* extensions, std::string& filter, std::string& defaultExtension,
                     std::size_t filterSize = 256);

// The crash dump's name: the executable's path with its last four characters (".exe")
// replaced by "_YYYYMMDD_hhmmss.dmp". Fails when the path is shorter than four characters or
// the name with its terminator would not fit in outSize; out is then empty.
bool CrashDumpName(const char* executablePath, int year, int month, int day, int hour, int minute,
                   int second, char* out, std::size_t outSize);

}  // namespace DialogText
