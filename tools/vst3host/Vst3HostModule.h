// The host's side of loading a VST3 module as hosts do: the OS loader, the platform's entry
// call (ModuleEntry on Linux, InitDll on Windows), GetPluginFactory; and on unload the exit
// call. Used by the tests, the benchmarks and hostcheck; our own header, no part of the SDK.
#pragma once

#include <string>

#include "vst3/Vst3Abi.h"

namespace vst3host {

// The module, loaded and entered; unloaded (after the exit call) when destroyed.
class Vst3Module {
 public:
  Vst3Module() = default;
  ~Vst3Module();
  bool Load(const std::string& path, std::string* error);
  vst3::IPluginFactory* Factory() const { return factory_; }
  void* Symbol(const char* name) const;

 private:
  void* handle_ = nullptr;
  vst3::IPluginFactory* factory_ = nullptr;
};

}  // namespace vst3host
