// Who this plug-in is: its names, version and IDs, declared once and handed to the binding
// through ProductSettings.
#pragma once

#include <cstdint>
#include <string>

#include "ProductVersion.h"  // generated from the VERSION file
#include "core/IEffectSettings.h"

namespace ProductIdentity {

constexpr const char* kEffectName = "Plumvane's QUEN Marzel Controller v" QMC_VERSION_TEXT;
// Hosts keep 32 bytes for the name they show; the vendor string already says who makes it.
constexpr const char* kHostEffectName = "QUEN Marzel Controller";
static_assert(std::char_traits<char>::length(kHostEffectName) < 32, "the shown name must fit 32 bytes with its end");
constexpr const char* kMakerName = "Plumvane";
constexpr const char* kVersionText = QMC_VERSION_TEXT " (Jan 31 2019)";  // the About box's line
// Major, minor and patch in one byte each: 0x00010000 for 1.0.0. The host's vendor version
// (major * 10000 + minor * 100 + patch, 10000 for 1.0.0) is worked out from it.
constexpr std::int32_t kVersion = QMC_VERSION_MAJOR << 16 | QMC_VERSION_MINOR << 8 | QMC_VERSION_PATCH;
constexpr std::int32_t kUniqueId = 0x49706566;

constexpr std::int32_t FourCharCode(char a, char b, char c, char d) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) << 24 | static_cast<std::uint32_t>(b) << 16 |
                                   static_cast<std::uint32_t>(c) << 8 | static_cast<std::uint32_t>(d));
}
constexpr std::int32_t kMakerId = FourCharCode('P', 'L', 'M', 'V');

// The binding's settings for this product.
inline IEffectSettings ProductSettings() {
  IEffectSettings settings;
  // Every device setting is a host parameter; indexes 0-24 keep the meaning hosts saved.
  settings.hostParamCount = 33;
  settings.presetCount = 0;
  settings.channelIO = "1-1 2-2";
  settings.effectName = kEffectName;
  settings.hostEffectName = kHostEffectName;
  settings.productName = "";
  settings.makerName = kMakerName;
  settings.version = kVersion;
  settings.uniqueId = kUniqueId;
  settings.makerId = kMakerId;
  settings.latency = 0;
  settings.midi = true;
  settings.stateAsChunk = true;  // the whole state travels with the project as one chunk
  settings.instrument = false;
  return settings;
}

}  // namespace ProductIdentity
