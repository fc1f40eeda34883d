// The module's exports: the factory, and the load and unload calls of its platform. Nothing
// else of the module is visible to the host (the link's export list says so).
#include "vst3/Vst3Abi.h"
#include "vst3/Vst3Factory.h"

extern "C" {

// [UI] The module's factory, counted once for the host.
QMC_VST3_EXPORT vst3::IPluginFactory* QMC_VST3_API GetPluginFactory() {
  Vst3Factory& factory = Vst3Factory::Instance();
  factory.addRef();
  return &factory;
}

// The module keeps no state of its own between load and unload: both only agree.
#if defined(_WIN32)
QMC_VST3_EXPORT bool InitDll() { return true; }  // [UI, after loading]
QMC_VST3_EXPORT bool ExitDll() { return true; }  // [UI, before unloading]
#else
QMC_VST3_EXPORT bool ModuleEntry(void*) { return true; }  // [UI, after loading] the module's handle
QMC_VST3_EXPORT bool ModuleExit() { return true; }        // [UI, before unloading]
#endif
}
