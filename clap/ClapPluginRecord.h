// The C face of ClapPlugin: the plug-in record's functions and the extension tables, each a
// thunk that finds the instance and forwards to it. A null record, or one not ours, is answered
// with false, zero, an error status or nothing.
#pragma once

#include "clap/ClapAbi.h"

class ClapPlugin;

namespace ClapPluginRecord {
// Fills the record the host receives for plugin.
void Fill(clap_abi::clap_plugin& record, const clap_abi::clap_plugin_descriptor* descriptor, ClapPlugin* plugin);
// True when the record's functions are ours: a record from elsewhere is never cast.
bool IsOurs(const clap_abi::clap_plugin* record);
// The table of one extension this plug-in offers; null for any other id. [thread-safe]
const void* Extension(const char* id);
}  // namespace ClapPluginRecord
