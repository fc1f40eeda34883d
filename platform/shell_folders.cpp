// Well-known folders mapped to the XDG folders.
#include <sys/stat.h>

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

}  // extern "C"
