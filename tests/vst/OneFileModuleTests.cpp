// Guards the Linux product module as one file: it carries the window layer inside, shows the
// host nothing but its two entries, and several copies of it work side by side in one process.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <limits.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "support/TempFolder.h"
#include "vst/VstAbi.h"

namespace {

std::string BuildFolder() {
  char path[PATH_MAX] = {};
  const ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
  const std::string exe(path, length > 0 ? static_cast<std::size_t>(length) : 0);
  return exe.substr(0, exe.rfind('/'));
}

std::string ProductModule() { return BuildFolder() + "/QuenMarzelController.so"; }

void CopyFile(const std::string& from, const std::string& to) {
  std::ifstream in(from, std::ios::binary);
  std::ofstream out(to, std::ios::binary);
  out << in.rdbuf();
}

// One instance and the MIDI it handed over, reached from the callback through effect->user.
struct Instance {
  AEffect* effect = nullptr;
  std::vector<std::array<std::uint8_t, 3>> midi;
};

VstIntPtr VSTCALLBACK RecordingHost(AEffect* effect, VstInt32 opcode, VstInt32, VstIntPtr, void* ptr, float) {
  if (opcode == audioMasterVersion) return kVstVersion;
  if (opcode != audioMasterProcessEvents || !effect || !effect->user || !ptr) return 0;
  auto* instance = static_cast<Instance*>(effect->user);
  const auto* events = static_cast<const VstEvents*>(ptr);
  for (VstInt32 i = 0; i < events->numEvents; ++i) {
    if (EventEntries(events)[i]->type != kVstMidiType) continue;
    const auto* midi = reinterpret_cast<const VstMidiEvent*>(EventEntries(events)[i]);
    instance->midi.push_back({static_cast<std::uint8_t>(midi->midiData[0]), static_cast<std::uint8_t>(midi->midiData[1]),
                              static_cast<std::uint8_t>(midi->midiData[2])});
  }
  return 1;
}

using EntryProc = AEffect*(VSTCALLBACK*)(audioMasterCallback);

void StartAndProcess(Instance& instance, float drive, int blocks) {
  AEffect* effect = instance.effect;
  effect->dispatcher(effect, effOpen, 0, 0, nullptr, 0.0f);
  effect->dispatcher(effect, effSetSampleRate, 0, 0, nullptr, 48000.0f);
  effect->dispatcher(effect, effSetBlockSize, 0, 512, nullptr, 0.0f);
  effect->dispatcher(effect, effMainsChanged, 0, 1, nullptr, 0.0f);
  effect->setParameter(effect, 6, drive);  // Drive, CC 14
  std::vector<float> left(512), right(512);
  float* channels[2] = {left.data(), right.data()};
  for (int i = 0; i < blocks; ++i) effect->processReplacing(effect, channels, channels, 512);
}

}  // namespace

TEST(OneFileModule, ExportsOnlyItsEntriesAndNoLayerName) {
  void* module = dlopen(ProductModule().c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(module, nullptr) << dlerror();
  EXPECT_NE(dlsym(module, "VSTPluginMain"), nullptr);
  EXPECT_NE(dlsym(module, "main"), nullptr);
  // The layer is inside, but none of its names may bind to, or stand in for, anyone else's.
  for (const char* name : {"CreateWindowExA", "SetTimer", "midiOutOpen", "LoadLibraryA", "FindResourceA",
                           "QmcLayerAdvanceClock", "QmcLayerRegisterResource", "qmc_knob_strip_begin"}) {
    void* found = dlsym(module, name);
    Dl_info info = {};
    // dlsym also searches the module's dependencies; a hit must come from some other file.
    if (found && dladdr(found, &info)) {
      EXPECT_STRNE(info.dli_fname, ProductModule().c_str()) << name;
    }
  }
  dlclose(module);
}

TEST(OneFileModule, CarriesTheKnobStripInside) {
  std::ifstream in(ProductModule(), std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The PNG signature, then the IHDR record: 200 x 12000, the 60-frame film strip.
  const std::string signature("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\0\xc8\0\0\x2e\xe0", 24);
  EXPECT_NE(bytes.find(signature), std::string::npos);
}

// Two copies under different file names (each with its own layer), two instances of each: every
// instance sends its own CC, and unloading one copy leaves the other working.
TEST(OneFileModule, CopiesAndInstancesWorkSideBySide) {
  TempFolder folder;
  const std::vector<std::string> copies = {folder.File("QuenMarzelController.so"), folder.File("Second Copy.so")};
  std::vector<void*> modules;
  std::vector<Instance> instances(4);
  for (const std::string& copy : copies) {
    CopyFile(ProductModule(), copy);
    void* module = dlopen(copy.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(module, nullptr) << dlerror();
    modules.push_back(module);
  }
  ASSERT_NE(modules[0], modules[1]);
  for (std::size_t i = 0; i < instances.size(); ++i) {
    auto entry = reinterpret_cast<EntryProc>(dlsym(modules[i / 2], i % 2 ? "main" : "VSTPluginMain"));
    ASSERT_NE(entry, nullptr);
    instances[i].effect = entry(RecordingHost);
    ASSERT_NE(instances[i].effect, nullptr);
    instances[i].effect->user = &instances[i];
  }
  const float drives[] = {0.0f, 1.0f, 64.0f / 127, 100.0f / 127};
  for (std::size_t i = 0; i < instances.size(); ++i) StartAndProcess(instances[i], drives[i], 4);
  // A message handed over before the first process call goes again inside it, so one may come
  // twice; what matters is that each instance sends its own value and no other's.
  for (std::size_t i = 0; i < instances.size(); ++i) {
    for (std::size_t other = 0; other < instances.size(); ++other) {
      SCOPED_TRACE(std::to_string(i) + " seeing " + std::to_string(other));
      const std::array<std::uint8_t, 3> drive = {0xB0, 14, static_cast<std::uint8_t>(std::lround(drives[other] * 127))};
      const auto count = std::count(instances[i].midi.begin(), instances[i].midi.end(), drive);
      if (other == i) {
        EXPECT_GE(count, 1);
      } else {
        EXPECT_EQ(count, 0);
      }
    }
  }
  for (int i : {0, 1}) instances[i].effect->dispatcher(instances[i].effect, effClose, 0, 0, nullptr, 0.0f);
  dlclose(modules[0]);
  // The second copy, alone now, still takes and sends changes.
  instances[2].midi.clear();
  instances[2].effect->setParameter(instances[2].effect, 6, 0.5f);
  std::vector<float> left(512), right(512);
  float* channels[2] = {left.data(), right.data()};
  instances[2].effect->processReplacing(instances[2].effect, channels, channels, 512);
  const std::array<std::uint8_t, 3> half = {0xB0, 14, 64};
  EXPECT_GE(std::count(instances[2].midi.begin(), instances[2].midi.end(), half), 1);
  for (int i : {2, 3}) instances[i].effect->dispatcher(instances[i].effect, effClose, 0, 0, nullptr, 0.0f);
  dlclose(modules[1]);
}
