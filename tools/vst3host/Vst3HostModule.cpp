/*
 * Loads a plug-in module, runs its entry call and fetches its factory, in that order, and undoes
 * this in reverse on destruction. Load stops at the first step that fails and writes the reason to
 * error, which must not be null.
 */
#include "tools/vst3host/Vst3HostModule.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

using namespace vst3;

namespace vst3host {

Vst3Module::~Vst3Module() {
  // The factory's code lives in the module, so it has to be released before the library is
  // unloaded.
  if (factory_) factory_->release();
  if (!handle_) return;
#if defined(_WIN32)
  if (auto exitDll = reinterpret_cast<bool (*)()>(Symbol("ExitDll"))) exitDll();
  FreeLibrary(static_cast<HMODULE>(handle_));
#else
  if (auto moduleExit = reinterpret_cast<bool (*)()>(Symbol("ModuleExit"))) moduleExit();
  dlclose(handle_);
#endif
}

void* Vst3Module::Symbol(const char* name) const {
  if (!handle_) return nullptr;
#if defined(_WIN32)
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle_), name));
#else
  return dlsym(handle_, name);
#endif
}

bool Vst3Module::Load(const std::string& path, std::string* error) {
#if defined(_WIN32)
  handle_ = LoadLibraryA(path.c_str());
  if (!handle_) {
    *error = "LoadLibrary failed for " + path;
    return false;
  }
  auto initDll = reinterpret_cast<bool (*)()>(Symbol("InitDll"));
  if (!initDll || !initDll()) {
    *error = "InitDll missing or failed";
    return false;
  }
#else
  // RTLD_NOW makes unresolved symbols fail here instead of at a later call; RTLD_LOCAL keeps the
  // module's symbols from resolving those of libraries loaded later.
  handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle_) {
    *error = dlerror();
    return false;
  }
  auto moduleEntry = reinterpret_cast<bool (*)(void*)>(Symbol("ModuleEntry"));
  if (!moduleEntry || !moduleEntry(handle_)) {
    *error = "ModuleEntry missing or failed";
    return false;
  }
#endif
  auto getFactory = reinterpret_cast<IPluginFactory*(QMC_VST3_API*)()>(Symbol("GetPluginFactory"));
  if (!getFactory) {
    *error = "no GetPluginFactory";
    return false;
  }
  // The reference received here is the one the destructor releases.
  factory_ = getFactory();
  if (!factory_) *error = "GetPluginFactory gave no factory";
  return factory_ != nullptr;
}

}  // namespace vst3host
