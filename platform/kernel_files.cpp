// Directories and wide-path file opening. Win32 callers join paths with backslashes, so a
// backslash is taken as a separator here.
#include <windows.h>

#include <cerrno>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

namespace {
// UTF-16 path to a Linux path; false on invalid UTF-16 or an over-long path.
bool ToLinuxPath(LPCWSTR wide, std::string& path) {
  if (!wide) return false;
  int bytes = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, wide, -1, nullptr, 0, nullptr, nullptr);
  if (bytes <= 0 || bytes > 4 * 4096) return false;
  path.resize(bytes);
  WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, wide, -1, &path[0], bytes, nullptr, nullptr);
  path.resize(bytes - 1);
  for (char& c : path)
    if (c == '\\') c = '/';
  return true;
}

// The nearest Win32 code for errno after a failed file call.
DWORD ErrorFromErrno(int error) {
  switch (error) {
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;  // a part of the path is a file
    case ENOSPC:
    case EFBIG:
    case EDQUOT: return ERROR_DISK_FULL;
    case EXDEV: return ERROR_NOT_SAME_DEVICE;
    case EEXIST: return ERROR_ALREADY_EXISTS;
    default: return ERROR_ACCESS_DENIED;
  }
}

BOOL MakeDirectory(const std::string& path) {
  if (mkdir(path.c_str(), 0755) == 0) return TRUE;
  SetLastError(errno == ENOENT ? ERROR_PATH_NOT_FOUND : ErrorFromErrno(errno));
  return FALSE;
}
}  // namespace

extern "C" {

BOOL WINAPI CreateDirectoryW(LPCWSTR path, LPSECURITY_ATTRIBUTES) {
  std::string linuxPath;
  if (!ToLinuxPath(path, linuxPath)) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return FALSE;
  }
  return MakeDirectory(linuxPath);
}

BOOL WINAPI CreateDirectoryA(LPCSTR path, LPSECURITY_ATTRIBUTES) {
  if (!path) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return FALSE;
  }
  std::string linuxPath = path;
  for (char& c : linuxPath)
    if (c == '\\') c = '/';
  return MakeDirectory(linuxPath);
}

FILE* _wfopen(const WCHAR* path, const WCHAR* mode) {
  std::string linuxPath, linuxMode;
  if (!ToLinuxPath(path, linuxPath) || !ToLinuxPath(mode, linuxMode)) {
    errno = EINVAL;
    return nullptr;
  }
  return fopen(linuxPath.c_str(), linuxMode.c_str());
}

BOOL WINAPI MoveFileExW(LPCWSTR existing, LPCWSTR target, DWORD flags) {
  std::string from, to;
  if (!ToLinuxPath(existing, from) || !ToLinuxPath(target, to)) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return FALSE;
  }
  if (!(flags & MOVEFILE_REPLACE_EXISTING)) {
    struct stat existingTarget;
    if (lstat(to.c_str(), &existingTarget) == 0) {
      SetLastError(ERROR_ALREADY_EXISTS);
      return FALSE;
    }
  }
  if (rename(from.c_str(), to.c_str()) == 0) return TRUE;
  SetLastError(ErrorFromErrno(errno));
  return FALSE;
}

BOOL WINAPI DeleteFileW(LPCWSTR path) {
  std::string linuxPath;
  if (!ToLinuxPath(path, linuxPath)) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return FALSE;
  }
  if (unlink(linuxPath.c_str()) == 0) return TRUE;
  SetLastError(ErrorFromErrno(errno));
  return FALSE;
}

int _commit(int descriptor) { return fsync(descriptor); }

}  // extern "C"
