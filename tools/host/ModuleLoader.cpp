/*
 * Loads a plug-in through the system's loader and looks up its entry, with the platform
 * differences kept in three small helpers. The destructor unloads the module, so a PluginModule
 * must outlive every call into the plug-in.
 */
#include "tools/host/ModuleLoader.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace {
void* OpenLibrary(const std::string& path, std::string* error) {
#if defined(_WIN32)
  void* handle = reinterpret_cast<void*>(LoadLibraryA(path.c_str()));
  if (!handle) *error = "cannot load " + path;
#else
  // RTLD_NOW makes unresolved functions fail here, with a message, instead of at their first call.
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) *error = dlerror();
#endif
  return handle;
}

void* FindSymbol(void* handle, const char* name) {
#if defined(_WIN32)
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle), name));
#else
  return dlsym(handle, name);
#endif
}

void CloseLibrary(void* handle) {
#if defined(_WIN32)
  FreeLibrary(static_cast<HMODULE>(handle));
#else
  dlclose(handle);
#endif
}
}  // namespace

PluginModule::~PluginModule() {
  if (handle_) CloseLibrary(handle_);
}

bool PluginModule::Load(const std::string& path, std::string* error) {
  // A path without a folder would make the loader search the system's folders instead.
  const std::string local = path.find('/') == std::string::npos && path.find('\\') == std::string::npos ? "./" + path : path;
  handle_ = OpenLibrary(local, error);
  if (!handle_) return false;
  void* entry = FindSymbol(handle_, "VSTPluginMain");
  // Older plug-ins export their entry under this name.
  if (!entry) entry = FindSymbol(handle_, "main");
  if (!entry) {
    *error = path + " exports neither VSTPluginMain nor main";
    // The handle stays set, so the destructor still unloads the module.
    return false;
  }
  entry_ = reinterpret_cast<PluginEntryProc>(entry);
  return true;
}
