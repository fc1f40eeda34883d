// The module's entry and its plug-in factory. The module exports only clap_entry (ClapModule.cpp
// defines it from these functions): init, deinit and get_factory.
#pragma once

#include "clap/ClapAbi.h"

namespace ClapEntry {
// The plug-in's stable identity in every host's project files; never change it.
constexpr const char kPluginId[] = "com.plumvane.quen-marzel-controller";

// [main] Counted: the factory answers between the first init and the last deinit.
bool Init(const char* pluginPath);
void Deinit();
// [thread-safe] The plug-in factory for CLAP_PLUGIN_FACTORY_ID while initialised, else null.
const void* Factory(const char* factoryId);
const clap_abi::clap_plugin_descriptor& Descriptor();
}  // namespace ClapEntry
