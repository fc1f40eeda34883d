// Reading a saved file once, whole and bounded, and replacing a file so that it is never
// left half-written: the new content goes into a temporary file beside the target, which is
// flushed and then moved over the target in one step. A reader (or a second writer) sees the
// old file or the new one, never a mix; when anything fails the old file stays as it was and
// the temporary file is removed.
//
// Paths are the text the caller has: UTF-8 for the settings files, the system code page for
// names from the Windows file dialogs (the same on Linux, where both are UTF-8).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace SafeFile {

enum class PathText { kUtf8, kSystemCodePage };

// kToDisk also asks the system to put the data on the disk before the move (worth it for a
// file the user saved; too slow for a settings file rewritten on every drag step, where the
// move alone keeps the file whole).
enum class Flush { kToSystem, kToDisk };

// Replaces the file at path by size bytes. False on any failure, with the system's reason in
// reason (for example "No space left on device"); the old file is then untouched. When path is
// a symbolic link, the file it leads to is replaced in its own folder and the link stays. On
// Linux the new file keeps the old one's mode, and its owner and group where the system
// allows; on Windows it takes its folder's permissions, as before.
bool Replace(const std::string& path, PathText pathText, const void* bytes, std::size_t size, Flush flush,
             std::string* reason);

enum class ReadResult { kRead, kMissing, kTooLarge, kFailed };
// Reads the whole file at path into bytes, once. A file larger than maxBytes is not read
// (kTooLarge); kMissing when it does not exist; kFailed with the system's reason otherwise.
ReadResult ReadWhole(const std::string& path, PathText pathText, std::size_t maxBytes,
                     std::vector<std::uint8_t>* bytes, std::string* reason);

// Makes the folder and every missing parent. True when the folder exists afterwards;
// otherwise reason holds why the first missing one could not be made.
bool MakeFolders(const std::string& utf8Folder, std::string* reason);

}  // namespace SafeFile
