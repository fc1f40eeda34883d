// The registry: empty, so software that looks for another system's keys finds none.
// Tests may add keys to stand in for such a system.
#include <windows.h>

#include <qmc_layer.h>

#include <cctype>
#include <mutex>
#include <set>
#include <string>
#include <utility>

namespace {
// Answers registry opens from a set of keys in memory that starts empty and is changed through
// QmcLayerSetRegistryKey. RegOpenKeyExA looks up a root and path and hands out a heap-allocated
// OpenKey as the handle, which RegCloseKey frees. One mutex guards both sets, and paths are
// normalised when stored and when looked up.
struct OpenKey {
  std::string path;
};

std::mutex registryMutex;
std::set<std::pair<ULONG_PTR, std::string>> presentKeys;
// Handles still open. Membership is checked before a handle is deleted, so an unknown one is
// rejected without being dereferenced.
std::set<OpenKey*> openKeys;

bool IsPredefined(HKEY key) {
  auto value = reinterpret_cast<ULONG_PTR>(key);
  return value >= reinterpret_cast<ULONG_PTR>(HKEY_CLASSES_ROOT) &&
         value <= reinterpret_cast<ULONG_PTR>(HKEY_USERS);
}

// "Software\Foo\" becomes "software\foo", and null becomes an empty path.
std::string Normalised(LPCSTR path) {
  std::string text = path ? path : "";
  for (char& c : text) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
  while (!text.empty() && text.back() == '\\') text.pop_back();
  return text;
}
}  // namespace

extern "C" {

LONG WINAPI RegOpenKeyExA(HKEY key, LPCSTR subKey, DWORD, REGSAM, PHKEY result) {
  if (!result) return ERROR_INVALID_PARAMETER;
  *result = nullptr;
  std::lock_guard<std::mutex> hold(registryMutex);
  // A handle opened here has no subkeys: a live one gives "not found", an unknown one "invalid
  // handle".
  if (!IsPredefined(key)) return openKeys.count(reinterpret_cast<OpenKey*>(key)) ? ERROR_FILE_NOT_FOUND
                                                                              : ERROR_INVALID_HANDLE;
  std::string path = Normalised(subKey);
  // An empty path returns the root itself with nothing allocated, which is why RegCloseKey accepts
  // roots and frees nothing.
  if (path.empty()) {
    *result = key;
    return ERROR_SUCCESS;
  }
  if (!presentKeys.count({reinterpret_cast<ULONG_PTR>(key), path})) return ERROR_FILE_NOT_FOUND;
  auto* opened = new OpenKey{path};
  openKeys.insert(opened);
  *result = reinterpret_cast<HKEY>(opened);
  return ERROR_SUCCESS;
}

LONG WINAPI RegOpenKeyA(HKEY key, LPCSTR subKey, PHKEY result) {
  return RegOpenKeyExA(key, subKey, 0, KEY_READ, result);
}

LONG WINAPI RegCloseKey(HKEY key) {
  if (IsPredefined(key)) return ERROR_SUCCESS;
  std::lock_guard<std::mutex> hold(registryMutex);
  auto* opened = reinterpret_cast<OpenKey*>(key);
  // A second close of the same handle ends here, before the delete.
  if (!openKeys.erase(opened)) return ERROR_INVALID_HANDLE;
  delete opened;
  return ERROR_SUCCESS;
}

// Removing a key affects later opens only; handles already open stay valid until closed.
void QmcLayerSetRegistryKey(HKEY root, LPCSTR path, BOOL present) {
  std::lock_guard<std::mutex> hold(registryMutex);
  auto entry = std::make_pair(reinterpret_cast<ULONG_PTR>(root), Normalised(path));
  if (present)
    presentKeys.insert(entry);
  else
    presentKeys.erase(entry);
}

}  // extern "C"
