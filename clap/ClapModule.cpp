// The CLAP module's one export. Everything else in the module stays hidden.
#include "clap/ClapEntry.h"

namespace {
bool CLAP_ABI EntryInit(const char* pluginPath) { return ClapEntry::Init(pluginPath); }
void CLAP_ABI EntryDeinit() { ClapEntry::Deinit(); }
const void* CLAP_ABI EntryFactory(const char* factoryId) { return ClapEntry::Factory(factoryId); }
}  // namespace

extern "C" QMC_CLAP_EXPORT const clap_abi::clap_plugin_entry clap_entry = {clap_abi::CLAP_VERSION, EntryInit,
                                                                           EntryDeinit, EntryFactory};
