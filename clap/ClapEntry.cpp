/*
 * Offers the host one plug-in descriptor and a factory that creates instances of it, both gated by
 * a count of inits. Init raises the count and Deinit lowers it; Factory answers null while it is
 * zero, so a host must init first. The tables are constants of the module, so pointers to them do
 * not depend on any instance.
 */
#include "clap/ClapEntry.h"

#include <atomic>
#include <cstring>

#include "clap/ClapPlugin.h"
#include "seam/ControllerSeam.h"

using namespace clap_abi;

namespace {
std::atomic<int> gInitCount{0};

const char* const kFeatures[] = {CLAP_PLUGIN_FEATURE_AUDIO_EFFECT, CLAP_PLUGIN_FEATURE_NOTE_EFFECT,
                                 CLAP_PLUGIN_FEATURE_UTILITY, nullptr};

const clap_plugin_descriptor kDescriptor = {
    CLAP_VERSION,
    ClapEntry::kPluginId,
    ControllerSeam::Name(),
    ControllerSeam::Vendor(),
    "",
    "",
    "",
    ControllerSeam::VersionText(),
    "Remote control of the unit's settings by MIDI CC messages",
    kFeatures,
};

std::uint32_t CLAP_ABI PluginCount(const clap_plugin_factory* factory) { return factory ? 1 : 0; }

const clap_plugin_descriptor* CLAP_ABI PluginDescriptor(const clap_plugin_factory* factory, std::uint32_t index) {
  return factory && index == 0 ? &kDescriptor : nullptr;
}

const clap_plugin* CLAP_ABI CreatePlugin(const clap_plugin_factory* factory, const clap_host* host, const char* id) {
  // The count is tested again here because a host may still hold the factory pointer after the
  // last deinit.
  if (!factory || gInitCount.load() <= 0 || !host || !id || std::strcmp(id, ClapEntry::kPluginId) != 0) return nullptr;
  if (!clap_version_is_compatible(host->clap_version)) return nullptr;
  return ClapPlugin::Create(host, &kDescriptor);
}

const clap_plugin_factory kFactory = {PluginCount, PluginDescriptor, CreatePlugin};
}  // namespace

namespace ClapEntry {
bool Init(const char*) {
  gInitCount.fetch_add(1);
  return true;
}

void Deinit() {
  int count = gInitCount.load();
  // A failed exchange reloads count, so the test for zero is made on the current value. From 1,
  // two deinits leave 0, not -1.
  while (count > 0 && !gInitCount.compare_exchange_weak(count, count - 1)) {
  }
}

const void* Factory(const char* factoryId) {
  if (gInitCount.load() <= 0 || !factoryId || std::strcmp(factoryId, CLAP_PLUGIN_FACTORY_ID) != 0) return nullptr;
  return &kFactory;
}

const clap_plugin_descriptor& Descriptor() { return kDescriptor; }
}  // namespace ClapEntry
