// The soak run: three threads make random host calls into one instance for `seconds` while the
// editor is open; resident memory and the process's handle and window-object counts are
// sampled every second. Passes when neither grows after the warm-up. Prints the samples.
#pragma once

#include <cstdint>

#include "tools/host/ModuleLoader.h"

bool RunSoak(PluginEntryProc entry, int seconds, std::uint64_t seed);
