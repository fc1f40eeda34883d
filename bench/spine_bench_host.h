// A minimal host for the benchmarks: answers process events with 1 and counts them.
#pragma once

#include "vst/PluginEntry.h"

namespace spine_bench {
inline long eventsReceived = 0;

inline VstIntPtr VSTCALLBACK HostCallback(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void* ptr, float) {
  if (opcode == audioMasterProcessEvents && ptr) {
    eventsReceived += static_cast<const VstEvents*>(ptr)->numEvents;
    return 1;
  }
  return 0;
}

// A controller instance, opened, with the host's block size announced.
inline AEffect* LoadPlugin(int blockSize) {
  AEffect* e = CreatePluginInstance(&HostCallback);
  e->dispatcher(e, effOpen, 0, 0, nullptr, 0.0f);
  e->dispatcher(e, effSetBlockSize, 0, blockSize, nullptr, 0.0f);
  return e;
}

inline void ClosePlugin(AEffect* e) { e->dispatcher(e, effClose, 0, 0, nullptr, 0.0f); }
}  // namespace spine_bench
