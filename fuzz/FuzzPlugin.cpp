#include "fuzz/FuzzPlugin.h"

#include <unistd.h>

#include "vst/PluginEntry.h"

namespace fuzz {
namespace {
VstIntPtr VSTCALLBACK Host(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float) {
  return opcode == audioMasterProcessEvents ? 1 : 0;
}
}  // namespace

AEffect* Instance() {
  static AEffect* effect = [] {
    AEffect* e = CreatePluginInstance(&Host);
    if (!e) Finding("the entry made no instance");
    e->dispatcher(e, effOpen, 0, 0, nullptr, 0.0f);
    e->dispatcher(e, effSetSampleRate, 0, 0, nullptr, 44100.0f);
    e->dispatcher(e, effSetBlockSize, 0, 512, nullptr, 0.0f);
    return e;
  }();
  return effect;
}

std::string WriteScratchFile(const std::uint8_t* data, std::size_t size, const char* extension) {
  const std::string path = "fuzz-scratch-" + std::to_string(getpid()) + extension;
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) Finding("cannot write the scratch file");
  if (size) std::fwrite(data, 1, size, file);
  std::fclose(file);
  return path;
}

void ExpectParametersInRange() {
  AEffect* e = Instance();
  for (int i = 0; i < e->numParams; ++i) {
    const float value = e->getParameter(e, i);
    if (!(value >= 0.0f && value <= 1.0f)) Finding("a parameter left 0..1");
  }
}

}  // namespace fuzz
