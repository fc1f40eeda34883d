// The product's instance factory behind the binding's exported entry points.
#include "vst/PluginEntry.h"

#include <mutex>
#include <new>

#include "controller/QuenMarzelController.h"

namespace {
// A function-local static is created exactly once even when threads race to the first call.
std::mutex& EntryLock() {
  static std::mutex lock;
  return lock;
}
}  // namespace

AEffect* CreatePluginInstance(audioMasterCallback host) {
  std::lock_guard<std::mutex> guard(EntryLock());
  QuenMarzelController* plugin = new (std::nothrow) QuenMarzelController(host);
  if (!plugin) return nullptr;
  plugin->FillEmptyPresets("Empty", plugin->NumPresets());
  AEffect* effect = plugin->Effect();
  if (effect->numPrograms < 1) effect->numPrograms = 1;  // hosts always see one program
  return effect;
}
