// Loads a plug-in module and finds its entry point; the one place that knows the OS loader.
#pragma once

#include <string>

#include "vst/VstAbi.h"

typedef AEffect*(VSTCALLBACK* PluginEntryProc)(audioMasterCallback host);

class PluginModule {
 public:
  PluginModule() = default;
  ~PluginModule();
  PluginModule(const PluginModule&) = delete;
  PluginModule& operator=(const PluginModule&) = delete;

  // False with a message in error when the file cannot be loaded or has no entry.
  bool Load(const std::string& path, std::string* error);
  PluginEntryProc Entry() const { return entry_; }
  void* Handle() const { return handle_; }  // the OS loader's handle of the loaded module

 private:
  void* handle_ = nullptr;
  PluginEntryProc entry_ = nullptr;
};
