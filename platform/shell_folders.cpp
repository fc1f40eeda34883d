// Well-known folders mapped to the XDG folders, folder creation and module paths.
#include <dlfcn.h>
#include <errno.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "shell_state.h"

namespace {

std::string EnvironmentText(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::string(value) : std::string();
}

// XDG folders must be absolute to count; otherwise the fallback under $HOME applies.
std::string XdgFolder(const char* variable, const char* homeRelative) {
  std::string folder = EnvironmentText(variable);
  if (!folder.empty() && folder[0] == '/') return folder;
  std::string home = EnvironmentText("HOME");
  if (home.empty()) return std::string();
  return home + "/" + homeRelative;
}

std::string FolderFor(int csidl) {
  switch (csidl & 0xFF) {
    case CSIDL_LOCAL_APPDATA: return XdgFolder("XDG_DATA_HOME", ".local/share");
    case CSIDL_APPDATA: return XdgFolder("XDG_CONFIG_HOME", ".config");
    case CSIDL_PERSONAL: return XdgFolder("XDG_DOCUMENTS_DIR", "Documents");
    case CSIDL_DESKTOP: return XdgFolder("XDG_DESKTOP_DIR", "Desktop");
    case CSIDL_COMMON_APPDATA: {
      // The first entry of XDG_DATA_DIRS, else the folder the XDG rules name first.
      std::string dirs = EnvironmentText("XDG_DATA_DIRS");
      std::string first = dirs.substr(0, dirs.find(':'));
      return !first.empty() && first[0] == '/' ? first : std::string("/usr/local/share");
    }
    default: return std::string();
  }
}

// Writes a folder into a MAX_PATH buffer; a folder that does not fit is a failure.
bool CopyFolder(const std::string& folder, LPWSTR path) {
  std::u16string wide = ShellWiden(folder);
  if (folder.empty() || wide.size() >= MAX_PATH) return false;
  wide.copy(path, wide.size());
  path[wide.size()] = 0;
  return true;
}

std::string ModulePath(HMODULE module) {
  {
    ShellState& shell = Shell();
    std::lock_guard<std::mutex> lock(shell.mutex);
    auto found = shell.moduleFileNames.find(module);
    if (found != shell.moduleFileNames.end()) return found->second;
  }
  if (!module) {
    char buffer[4096];
    ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    return length > 0 ? std::string(buffer, static_cast<std::size_t>(length)) : std::string();
  }
  // A module handle is an address inside the loaded module.
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(module), &info) && info.dli_fname && info.dli_fname[0] == '/') {
    return info.dli_fname;
  }
  return std::string();
}

// The system's rule: copy what fits, always terminate, return the count copied (the buffer
// size when cut, 0 on failure).
template <typename Char>
DWORD CopyModulePath(const std::basic_string<Char>& path, Char* buffer, DWORD size) {
  if (!buffer || size == 0 || path.empty()) return 0;
  if (path.size() >= size) {
    path.copy(buffer, size - 1);
    buffer[size - 1] = 0;
    return size;
  }
  path.copy(buffer, path.size());
  buffer[path.size()] = 0;
  return static_cast<DWORD>(path.size());
}

}  // namespace

extern "C" {

BOOL WINAPI SHGetSpecialFolderPathW(HWND, LPWSTR path, int csidl, BOOL create) {
  if (!path) return FALSE;
  std::string folder = FolderFor(csidl);
  if (create && !folder.empty()) mkdir(folder.c_str(), 0777);
  return CopyFolder(folder, path) ? TRUE : FALSE;
}

HRESULT WINAPI SHGetFolderPathW(HWND, int csidl, HANDLE, DWORD, LPWSTR path) {
  if (!path) return E_FAIL;
  path[0] = 0;
  return CopyFolder(FolderFor(csidl), path) ? S_OK : E_FAIL;
}

__attribute__((weak)) BOOL WINAPI CreateDirectoryW(LPCWSTR path, struct _SECURITY_ATTRIBUTES*) {
  if (!path || !path[0]) return FALSE;
  return mkdir(ShellNarrow(path).c_str(), 0777) == 0 ? TRUE : FALSE;
}

__attribute__((weak)) DWORD WINAPI GetModuleFileNameW(HMODULE module, LPWSTR path, DWORD size) {
  return CopyModulePath(ShellWiden(ModulePath(module)), path, size);
}

__attribute__((weak)) DWORD WINAPI GetModuleFileNameA(HMODULE module, LPSTR path, DWORD size) {
  return CopyModulePath(ModulePath(module), path, size);
}

void QmcLayerSetModuleFileName(HMODULE module, const char* utf8Path) {
  ShellState& shell = Shell();
  std::lock_guard<std::mutex> lock(shell.mutex);
  if (utf8Path) {
    shell.moduleFileNames[module] = utf8Path;
  } else {
    shell.moduleFileNames.erase(module);
  }
}

}  // extern "C"
