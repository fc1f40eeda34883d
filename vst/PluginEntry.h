// Builds one plug-in instance for a host; the exported entry points forward here. The product
// defines it (controller/PluginEntry.cpp), so the binding never names the product's class.
#pragma once

#include "vst/VstAbi.h"

// [any thread] Returns the new instance's effect record, or null when none could be built.
// Instances are built one at a time under a process-wide lock.
AEffect* CreatePluginInstance(audioMasterCallback host);
