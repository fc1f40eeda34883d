#include "core/SafeFile.h"

#include <windows.h>
#ifdef _WIN32
#include <io.h>  // _commit
#else
#include <climits>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace SafeFile {
namespace {

using WideText = std::basic_string<WCHAR>;  // UTF-16, as the wide Win32 calls take it

WideText Widen(const std::string& text, PathText pathText) {
  const UINT codePage = pathText == PathText::kUtf8 ? CP_UTF8 : CP_ACP;
  const int length = MultiByteToWideChar(codePage, 0, text.c_str(), -1, nullptr, 0);
  if (length <= 1) return WideText();
  WideText wide(static_cast<std::size_t>(length), 0);
  MultiByteToWideChar(codePage, 0, text.c_str(), -1, &wide[0], length);
  wide.resize(static_cast<std::size_t>(length - 1));
  return wide;
}

std::string ErrnoText(int error) { return error ? std::strerror(error) : "Unknown error"; }

// The reasons the move and the folder calls give, in the words a user reads.
std::string LastErrorText(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
      return "No such file or directory";
    case ERROR_PATH_NOT_FOUND:
      return "A part of the path is missing or is not a folder";
    case ERROR_ACCESS_DENIED:
      return "Permission denied";
    case ERROR_DISK_FULL:
      return "No space left on device";
    default:
      return "System error " + std::to_string(error);
  }
}

// Unique beside the target for every writer: other processes by their id, other instances
// and threads of this one by the counter.
WideText TemporaryName(const WideText& target) {
  static std::atomic<unsigned> counter{0};
  const unsigned serial = counter.fetch_add(1, std::memory_order_relaxed);
  const std::string suffix = ".tmp" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(serial);
  return target + Widen(suffix, PathText::kUtf8);
}

int FileDescriptor(std::FILE* file) {
#ifdef _WIN32
  return _fileno(file);
#else
  return fileno(file);
#endif
}

// Where a replace through a symbolic link lands, and what the new file keeps of the old one.
// Win32 has no calls for file modes and owners, and the Linux layer's paths are Linux paths,
// so this one step speaks to each system in its own terms.
#ifdef _WIN32
// A path that is a symbolic link (a reparse point) stands for the file it leads to. Other
// paths, and a link that leads nowhere, are replaced where they are.
WideText FileBehindLinks(const WideText& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) return path;
  const HANDLE file = CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return path;
  WCHAR final[MAX_PATH * 4];
  const DWORD length = GetFinalPathNameByHandleW(file, final, sizeof(final) / sizeof(final[0]), FILE_NAME_NORMALIZED);
  CloseHandle(file);
  return length > 0 && length < sizeof(final) / sizeof(final[0]) ? WideText(final, length) : path;
}
// The new file takes its folder's permissions, as files made in that folder do.
void KeepPermissions(std::FILE*, const WideText&) {}
#else
std::string LinuxPath(const WideText& path) {
  char narrow[PATH_MAX * 4] = {};
  WideCharToMultiByte(CP_UTF8, 0, path.c_str(), -1, narrow, sizeof(narrow) - 1, nullptr, nullptr);
  std::string text = narrow;
  for (char& c : text)
    if (c == '\\') c = '/';  // the layer reads a backslash as a separator
  return text;
}
// Follows symbolic links, a relative one from its own folder, to the file they lead to (which
// may not exist yet). Gives up after as many links as the system follows, leaving the path.
WideText FileBehindLinks(const WideText& path) {
  std::string current = LinuxPath(path);
  for (int hops = 0; hops < 40; ++hops) {
    char target[PATH_MAX];
    const ssize_t length = readlink(current.c_str(), target, sizeof(target) - 1);
    if (length <= 0) return hops == 0 ? path : Widen(current, PathText::kUtf8);  // not a link: the end
    const std::string link(target, static_cast<std::size_t>(length));
    const std::size_t slash = current.rfind('/');
    current = link[0] == '/' || slash == std::string::npos ? link : current.substr(0, slash + 1) + link;
  }
  return path;
}
// The new file gets the replaced file's mode, and its owner and group where this process may
// give them, before any byte is written: a file kept private stays private throughout.
void KeepPermissions(std::FILE* file, const WideText& replaced) {
  struct stat old;
  if (stat(LinuxPath(replaced).c_str(), &old) != 0) return;  // a new file: the usual mode
  const int descriptor = fileno(file);
  fchmod(descriptor, old.st_mode & 07777);
  if (fchown(descriptor, old.st_uid, old.st_gid) != 0) (void)fchown(descriptor, static_cast<uid_t>(-1), old.st_gid);
  fchmod(descriptor, old.st_mode & 07777);  // a change of owner may clear set-id bits
}
#endif

bool WriteAndFlush(std::FILE* file, const void* bytes, std::size_t size, Flush flush) {
  if (size > 0 && std::fwrite(bytes, 1, size, file) != size) return false;
  if (std::fflush(file) != 0) return false;
  return flush == Flush::kToSystem || _commit(FileDescriptor(file)) == 0;
}

}  // namespace

bool Replace(const std::string& path, PathText pathText, const void* bytes, std::size_t size, Flush flush,
             std::string* reason) {
  std::string ignored;
  std::string& why = reason ? *reason : ignored;
  const WideText named = Widen(path, pathText);
  if (named.empty()) {
    why = "The file name is empty or not valid text";
    return false;
  }
  // Through a symbolic link the file it leads to is replaced, in its own folder; the link stays.
  const WideText target = FileBehindLinks(named);
  const WideText temporary = TemporaryName(target);
  errno = 0;
  std::FILE* file = _wfopen(temporary.c_str(), Widen("wb", PathText::kUtf8).c_str());
  if (!file) {
    why = ErrnoText(errno);
    return false;
  }
  KeepPermissions(file, target);
  errno = 0;
  bool ok = WriteAndFlush(file, bytes, size, flush);
  int error = errno;
  if (std::fclose(file) != 0 && ok) {
    ok = false;
    error = errno;
  }
  if (!ok) {
    why = ErrnoText(error);
    DeleteFileW(temporary.c_str());
    return false;
  }
  if (!MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    why = LastErrorText(GetLastError());
    DeleteFileW(temporary.c_str());
    return false;
  }
  return true;
}

ReadResult ReadWhole(const std::string& path, PathText pathText, std::size_t maxBytes,
                     std::vector<std::uint8_t>* bytes, std::string* reason) {
  std::string ignored;
  std::string& why = reason ? *reason : ignored;
  bytes->clear();
  const WideText wide = Widen(path, pathText);
  errno = 0;
  std::FILE* file = wide.empty() ? nullptr : _wfopen(wide.c_str(), Widen("rb", PathText::kUtf8).c_str());
  if (!file) {
    // A path through a plain file (ENOTDIR) names no file either.
    if (wide.empty() || errno == ENOENT || errno == ENOTDIR) {
      why = "No such file or directory";
      return ReadResult::kMissing;
    }
    why = ErrnoText(errno);
    return ReadResult::kFailed;
  }
  // Read in blocks up to one byte past the limit: no seek, so the size read is the size used.
  ReadResult result = ReadResult::kRead;
  std::uint8_t block[4096];
  for (;;) {
    const std::size_t got = std::fread(block, 1, sizeof(block), file);
    bytes->insert(bytes->end(), block, block + got);
    if (bytes->size() > maxBytes) {
      why = "The file is larger than " + std::to_string(maxBytes) + " bytes";
      result = ReadResult::kTooLarge;
      break;
    }
    if (got < sizeof(block)) {
      if (std::ferror(file)) {
        why = ErrnoText(errno);  // a folder opens, then fails to read
        result = ReadResult::kFailed;
      }
      break;
    }
  }
  std::fclose(file);
  if (result != ReadResult::kRead) bytes->clear();
  return result;
}

bool MakeFolders(const std::string& utf8Folder, std::string* reason) {
  std::string ignored;
  std::string& why = reason ? *reason : ignored;
  const WideText folder = Widen(utf8Folder, PathText::kUtf8);
  if (folder.empty()) {
    why = "The folder name is empty";
    return false;
  }
  // Each prefix that ends before a separator, then the whole path. The root and a drive
  // ("C:") are never made.
  for (std::size_t end = 1; end <= folder.size(); ++end) {
    if (end < folder.size() && folder[end] != '/' && folder[end] != '\\') continue;
    const WideText prefix = folder.substr(0, end);
    if (prefix.back() == ':' || prefix.back() == '/' || prefix.back() == '\\') continue;
    if (!CreateDirectoryW(prefix.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) {
      const DWORD error = GetLastError();
      char narrow[4096] = {};
      WideCharToMultiByte(CP_UTF8, 0, prefix.c_str(), -1, narrow, sizeof narrow - 1, nullptr, nullptr);
      why = "The folder " + std::string(narrow) + " could not be made: " + LastErrorText(error);
      return false;
    }
  }
  return true;
}

}  // namespace SafeFile
