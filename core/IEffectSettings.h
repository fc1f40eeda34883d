// What a plug-in is built with: counts, channel layouts, names, identity and flags.
#pragma once

#include <cstdint>

struct IEffectSettings {
  int hostParamCount = 0;
  int presetCount = 0;
  const char* channelIO = "";  // legal layouts, e.g. "1-1 2-2"
  const char* effectName = "";  // the full name: settings folder, About box
  // The name hosts show, which must fit their 32-byte name buffer whole; empty means effectName.
  const char* hostEffectName = "";
  const char* productName = "";
  const char* makerName = "";
  std::int32_t version = 0;  // major << 16 | minor << 8 | patch
  std::int32_t uniqueId = 0;
  std::int32_t makerId = 0;
  int latency = 0;
  bool midi = true;
  bool stateAsChunk = false;
  bool instrument = false;
};
