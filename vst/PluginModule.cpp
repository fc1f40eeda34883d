// The plug-in module's two exports. Everything else in the module stays hidden.
#include "vst/PluginEntry.h"

extern "C" QMC_VST_EXPORT AEffect* VSTCALLBACK VSTPluginMain(audioMasterCallback host) {
  return CreatePluginInstance(host);
}

// Older hosts look for an entry named "main". C++ reserves that name for the program's own
// main, so the function gets another name here and the symbol is set by its assembler label.
// On Windows the module definition file exports it: an export attribute would carry the
// label's decorated spelling into the export directive, which the linker cannot resolve.
#if defined(_WIN32) && !defined(_WIN64)
#define QMC_MAIN_SYMBOL "_main"
#else
#define QMC_MAIN_SYMBOL "main"
#endif
#if defined(_WIN32)
#define QMC_MAIN_EXPORT
#else
#define QMC_MAIN_EXPORT QMC_VST_EXPORT
#endif
extern "C" QMC_MAIN_EXPORT AEffect* VSTCALLBACK LegacyPluginMain(audioMasterCallback host) __asm__(QMC_MAIN_SYMBOL);
extern "C" AEffect* VSTCALLBACK LegacyPluginMain(audioMasterCallback host) { return VSTPluginMain(host); }
