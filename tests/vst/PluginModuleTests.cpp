// Guards the built plug-in module as a host meets it: both exported entries, the record they return, the knob resource.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "vst/VstAbi.h"

namespace {

// The module is built next to the test programs.
std::string ModulePath() {
  char self[2048] = {};
  GetModuleFileNameA(nullptr, self, sizeof self);
  std::string folder(self);
  folder = folder.substr(0, folder.find_last_of("/\\") + 1);
#if defined(_WIN32)
  return folder + "QuenMarzelController.dll";
#else
  // The test looks the resource up through its own window layer, which only the variant built
  // on the shared layer registers with (OneFileModuleTests guards the product file itself).
  return folder + "shared-layer/QuenMarzelController.so";
#endif
}

VstIntPtr VSTCALLBACK SilentHost(AEffect*, VstInt32, VstInt32, VstIntPtr, void*, float) { return 0; }

using EntryProc = AEffect*(VSTCALLBACK*)(audioMasterCallback);

uint32_t BigEndian32(const unsigned char* bytes) {
  return uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 | bytes[3];
}

class PluginModule : public ::testing::Test {
 protected:
  void SetUp() override {
    module_ = LoadLibraryA(ModulePath().c_str());
    ASSERT_NE(module_, nullptr) << "cannot load " << ModulePath();
  }
  void TearDown() override {
    if (module_) FreeLibrary(module_);
  }
  HMODULE module_ = nullptr;
};

TEST_F(PluginModule, BothEntriesBuildCompleteIndependentInstances) {
  for (const char* name : {"VSTPluginMain", "main"}) {
    SCOPED_TRACE(name);
    // Through a plain function pointer type: FARPROC's own signature says nothing.
    auto entry = reinterpret_cast<EntryProc>(reinterpret_cast<void (*)()>(GetProcAddress(module_, name)));
    ASSERT_NE(entry, nullptr);
    AEffect* first = entry(SilentHost);
    AEffect* second = entry(SilentHost);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    for (AEffect* effect : {first, second}) {
      EXPECT_EQ(effect->magic, 0x56737450);
      EXPECT_EQ(effect->numParams, 33);
      EXPECT_EQ(effect->numPrograms, 1);
      EXPECT_EQ(effect->numInputs, 2);
      EXPECT_EQ(effect->numOutputs, 2);
      // Replacing, double replacing, mono and program chunks; the editor flag comes with the
      // attached editor.
      EXPECT_EQ(effect->flags & ~effFlagsHasEditor, 0x1038);
      EXPECT_EQ(effect->version, 10000);
    }
    EXPECT_EQ(first->uniqueID, second->uniqueID);
    first->dispatcher(first, effClose, 0, 0, nullptr, 0.0f);
    second->dispatcher(second, effClose, 0, 0, nullptr, 0.0f);
  }
}

TEST_F(PluginModule, CarriesTheKnobStripAsPngResource101) {
  HRSRC resource = FindResourceA(module_, MAKEINTRESOURCEA(101), "PNG");
  ASSERT_NE(resource, nullptr);
  const DWORD size = SizeofResource(module_, resource);
  ASSERT_GT(size, 24u);
  auto bytes = static_cast<const unsigned char*>(LockResource(LoadResource(module_, resource)));
  ASSERT_NE(bytes, nullptr);
  const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  EXPECT_TRUE(std::equal(signature, signature + 8, bytes));
  // The IHDR record follows the signature: width and height of the 60-frame film strip.
  EXPECT_EQ(BigEndian32(bytes + 16), 200u);
  EXPECT_EQ(BigEndian32(bytes + 20), 12000u);
  EXPECT_EQ(FindResourceA(module_, MAKEINTRESOURCEA(102), "PNG"), nullptr);
}

}  // namespace
