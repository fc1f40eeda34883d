// The plug-in module's two exports. Everything else in the module stays hidden.
#include "vst/PluginEntry.h"

extern "C" QMC_VST_EXPORT AEffect* VSTCALLBACK VSTPluginMain(audioMasterCallback host) {
  return CreatePluginInstance(host);
}

// Older hosts look for an entry named "main". C++ reserves that name for the program's own
// main, so the function gets another name here and the symbol is set by its assembler label.
#if defined(_WIN32) && !defined(_WIN64)
#define QMC_MAIN_SYMBOL "_main"
#else
#define QMC_MAIN_SYMBOL "main"
#endif
extern "C" QMC_VST_EXPORT AEffect* VSTCALLBACK LegacyPluginMain(audioMasterCallback host) __asm__(QMC_MAIN_SYMBOL);
extern "C" AEffect* VSTCALLBACK LegacyPluginMain(audioMasterCallback host) { return VSTPluginMain(host); }
