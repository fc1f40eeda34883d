// Guards the VST3 module as hosts first meet it: its exports, the factory's one class with the
// VST2 plug-in's name, vendor and version under a class ID that never changes, the single
// component's faces and buses, and calls out of order, with null pointers or odd indexes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "ProductVersion.h"
#include "Vst3PluginFixture.h"
#include "vst3/Vst3ClassId.h"
#include "vst3/Vst3Text.h"

using namespace vst3;

namespace vst3test {
namespace {

// Hosts look these symbols up by their unmangled names after loading the module, so a renamed or
// hidden one would keep the plug-in from loading there.
TEST_F(Vst3PluginTest, ExportsTheFactoryAndThePlatformsEntryCalls) {
  EXPECT_TRUE(module.Symbol("GetPluginFactory"));
#if defined(_WIN32)
  EXPECT_TRUE(module.Symbol("InitDll"));
  EXPECT_TRUE(module.Symbol("ExitDll"));
#else
  EXPECT_TRUE(module.Symbol("ModuleEntry"));
  EXPECT_TRUE(module.Symbol("ModuleExit"));
#endif
  // The binding's own names stay inside the module.
  EXPECT_FALSE(module.Symbol("VSTPluginMain"));
  // The Itanium mangling of Vst3Component::terminate(): each name follows its length, 13 and 9,
  // and v means no parameters. Finding it would mean that internal C++ symbols are exported.
  EXPECT_FALSE(module.Symbol("_ZN13Vst3Component9terminateEv"));
}

TEST_F(Vst3PluginTest, TheFactoryListsOneClassAsTheVst2PluginNamesIt) {
  IPluginFactory* factory = module.Factory();
  PFactoryInfo info{};
  ASSERT_EQ(factory->getFactoryInfo(&info), kResultOk);
  EXPECT_STREQ(info.vendor, "Plumvane");
  // Only this bit is checked; the factory may set other flags.
  EXPECT_EQ(info.flags & PFactoryInfo::kUnicode, PFactoryInfo::kUnicode);
  ASSERT_EQ(factory->countClasses(), 1);

  // Stable forever: "VST3", the VST2 unique ID 0x49706566, "Plumvane".
  const char expectedId[16] = {'V', 'S', 'T', '3', 0x49, 0x70, 0x65, 0x66, 'P', 'l', 'u', 'm', 'v', 'a', 'n', 'e'};
  PClassInfo classInfo{};
  ASSERT_EQ(factory->getClassInfo(0, &classInfo), kResultOk);
  // The expected bytes are spelled out above and not taken from vst3classid::ClassId(), so a
  // change of that function fails here even if Create(), which uses it, still works. They have no
  // terminating zero, hence memcmp.
  EXPECT_EQ(std::memcmp(classInfo.cid, expectedId, 16), 0);
  EXPECT_STREQ(classInfo.category, "Audio Module Class");
  EXPECT_STREQ(classInfo.name, "QUEN Marzel Controller");
  EXPECT_EQ(classInfo.cardinality, PClassInfo::kManyInstances);

  // The newest factory interface includes the calls of the one before it, so this one pointer
  // serves both getClassInfo2 and getClassInfoUnicode.
  IPluginFactory3* factory3 = nullptr;
  ASSERT_EQ(factory->queryInterface(kIPluginFactory3Iid.bytes, reinterpret_cast<void**>(&factory3)), kResultOk);
  PClassInfo2 info2{};
  ASSERT_EQ(factory3->getClassInfo2(0, &info2), kResultOk);
  EXPECT_EQ(std::memcmp(info2.cid, expectedId, 16), 0);
  EXPECT_STREQ(info2.vendor, "Plumvane");
  EXPECT_STREQ(info2.version, QMC_VERSION_TEXT);
  EXPECT_STREQ(info2.subCategories, "Fx|Tools");
  PClassInfoW infoW{};
  ASSERT_EQ(factory3->getClassInfoUnicode(0, &infoW), kResultOk);
  EXPECT_EQ(vst3text::FromUtf16(infoW.name, 64), "QUEN Marzel Controller");
  EXPECT_EQ(vst3text::FromUtf16(infoW.version, 64), QMC_VERSION_TEXT);
  factory3->release();

  for (std::int32_t index : {-1, 1, 1000}) {
    EXPECT_NE(factory->getClassInfo(index, &classInfo), kResultOk) << index;
    EXPECT_NE(factory3->getClassInfo2(index, &info2), kResultOk) << index;
  }
  EXPECT_NE(factory->getClassInfo(0, nullptr), kResultOk);
  void* object = nullptr;
  const char otherId[16] = {};
  EXPECT_NE(factory->createInstance(otherId, kIComponentIid.bytes, &object), kResultOk);
  EXPECT_EQ(object, nullptr);
  EXPECT_NE(factory->createInstance(nullptr, kIComponentIid.bytes, &object), kResultOk);
  EXPECT_NE(factory->createInstance(expectedId, kIComponentIid.bytes, nullptr), kResultOk);
  // The class exists but does not offer this interface. Creation has to fail and leave object
  // null, so that the caller holds nothing to release.
  EXPECT_NE(factory->createInstance(expectedId, kIPlugViewIid.bytes, &object), kResultOk);
  EXPECT_EQ(object, nullptr);
}

TEST_F(Vst3PluginTest, OneComponentIsProcessorAndControllerWithStereoAndMidiBuses) {
  Create();
  TUID controllerId = {};
  // kResultFalse tells the host that there is no separate controller class, so it asks the
  // component itself for IEditController, as Create() does.
  EXPECT_EQ(component->getControllerClassId(controllerId), kResultFalse) << "single component";
  EXPECT_EQ(component->getBusCount(kAudio, kInput), 1);
  EXPECT_EQ(component->getBusCount(kAudio, kOutput), 1);
  EXPECT_EQ(component->getBusCount(kEvent, kInput), 1);
  EXPECT_EQ(component->getBusCount(kEvent, kOutput), 1);
  BusInfo bus{};
  ASSERT_EQ(component->getBusInfo(kAudio, kOutput, 0, bus), kResultOk);
  EXPECT_EQ(bus.channelCount, 2);
  ASSERT_EQ(component->getBusInfo(kEvent, kOutput, 0, bus), kResultOk);
  // One channel for each of the 16 MIDI channels.
  EXPECT_EQ(bus.channelCount, 16);
  EXPECT_EQ(vst3text::FromUtf16(bus.name, 128), "MIDI Out");
  EXPECT_NE(component->getBusInfo(kEvent, kOutput, 1, bus), kResultOk);
  // 7 is no media type: asking for a bus fails, while the count below is simply 0.
  EXPECT_NE(component->getBusInfo(7, kOutput, 0, bus), kResultOk);
  EXPECT_EQ(component->getBusCount(7, kInput), 0);

  SpeakerArrangement stereo = kSpeakerStereo;
  // An arrangement has one bit per speaker, so 1 means a single channel.
  SpeakerArrangement mono = 1;
  EXPECT_EQ(processor->setBusArrangements(&stereo, 1, &stereo, 1), kResultTrue);
  EXPECT_EQ(processor->setBusArrangements(&mono, 1, &mono, 1), kResultFalse);
  // The counts promise one arrangement each but the arrays are null, so they must be checked
  // before they are read.
  EXPECT_EQ(processor->setBusArrangements(nullptr, 1, nullptr, 1), kResultFalse);
  EXPECT_EQ(processor->canProcessSampleSize(kSample32), kResultTrue);
  EXPECT_EQ(processor->canProcessSampleSize(kSample64), kResultTrue);
  EXPECT_EQ(processor->canProcessSampleSize(5), kResultFalse);
  EXPECT_EQ(processor->getLatencySamples(), 0u);

  // Every face answers for every other: one object.
  IComponent* again = nullptr;
  ASSERT_EQ(controller->queryInterface(kIComponentIid.bytes, reinterpret_cast<void**>(&again)), kResultOk);
  EXPECT_EQ(again, component);
  // queryInterface added a reference for the caller, even though the pointer equals component.
  again->release();
  // Starts as a non-null value, so the check below proves that a refused query writes null and
  // does not merely leave the pointer alone.
  void* none = reinterpret_cast<void*>(1);
  EXPECT_EQ(component->queryInterface(kIPlugViewIid.bytes, &none), kNoInterface);
  EXPECT_EQ(none, nullptr);
  EXPECT_EQ(component->queryInterface(kIComponentIid.bytes, nullptr), kInvalidArgument);
}

// Create() is not used because it initializes the component at once, and the first part needs it
// uninitialized. The faces still go into the fixture's fields, so TearDown() releases them.
TEST_F(Vst3PluginTest, CallsOutOfOrderWithNullPointersAndOddIndexesAreSurvived) {
  const std::array<char, 16> cid = vst3classid::ClassId();
  ASSERT_EQ(module.Factory()->createInstance(cid.data(), kIComponentIid.bytes, reinterpret_cast<void**>(&component)),
            kResultOk);
  ASSERT_EQ(component->queryInterface(kIAudioProcessorIid.bytes, reinterpret_cast<void**>(&processor)), kResultOk);
  ASSERT_EQ(component->queryInterface(kIEditControllerIid.bytes, reinterpret_cast<void**>(&controller)), kResultOk);

  // Before initialize: no controller yet, and nothing breaks.
  MemoryStream stream;
  ParameterInfo info{};
  EXPECT_EQ(controller->getParameterCount(), 0);
  EXPECT_NE(controller->getParameterInfo(0, info), kResultOk);
  EXPECT_NE(component->setActive(1), kResultOk);
  EXPECT_NE(component->getState(&stream), kResultOk);
  EXPECT_EQ(controller->createView(kViewTypeEditor), nullptr);
  // Input and output are separate buffers with different contents, so 0.25 in out can only have
  // come through process. Both channels share one buffer on each side, which is enough for this
  // check.
  std::vector<float> samples(kBlock, 0.25f), out(kBlock, 0.0f);
  float* in[] = {samples.data(), samples.data()};
  float* outs[] = {out.data(), out.data()};
  AudioBusBuffers inBus{};
  inBus.numChannels = 2;
  inBus.channelBuffers32 = in;
  AudioBusBuffers outBus{};
  outBus.numChannels = 2;
  outBus.channelBuffers32 = outs;
  ProcessData data{};
  data.numSamples = kBlock;
  data.numInputs = 1;
  data.numOutputs = 1;
  data.inputs = &inBus;
  data.outputs = &outBus;
  processor->process(data);
  EXPECT_EQ(out[7], 0.25f) << "audio passes even with no controller";

  // Initialized twice (component and controller side), then the odd calls.
  ASSERT_EQ(component->initialize(&application), kResultOk);
  // Both faces belong to one object, so this is a second initialize of the same object and has to
  // succeed as well.
  ASSERT_EQ(controller->initialize(&application), kResultOk);
  const std::int32_t count = controller->getParameterCount();
  // Valid indexes run from 0 to count - 1, so count itself is the first one too high.
  for (std::int32_t index : {-1, count, count + 1, 1 << 30}) EXPECT_NE(controller->getParameterInfo(index, info), kResultOk);
  for (ParamID id : {ParamID{1}, ParamID{33}, ParamID{0xFFFFFFFF}, ParamID{0x10000}}) {
    String128 text = {};
    double value = 0.0;
    // getParamNormalized returns a plain double and has no way to report an error, so an unknown
    // ID reads as 0.0; the calls below can fail and must.
    EXPECT_EQ(controller->getParamNormalized(id), 0.0) << id;
    EXPECT_NE(controller->setParamNormalized(id, 0.5), kResultOk) << id;
    EXPECT_NE(controller->getParamStringByValue(id, 0.5, text), kResultOk) << id;
    EXPECT_NE(controller->getParamValueByString(id, text, value), kResultOk) << id;
  }
  EXPECT_NE(controller->getParamStringByValue(kDrive, 0.5, nullptr), kResultOk);
  double value = 0.0;
  EXPECT_NE(controller->getParamValueByString(kDrive, nullptr, value), kResultOk);
  // Every ordered comparison with NaN is false, so a test such as value < 0 || value > 1 would let
  // it through.
  EXPECT_NE(controller->setParamNormalized(kDrive, std::nan("")), kResultOk);
  EXPECT_EQ(controller->createView("no such view"), nullptr);
  EXPECT_EQ(controller->createView(nullptr), nullptr);
  EXPECT_NE(component->setState(nullptr), kResultOk);
  EXPECT_NE(component->getState(nullptr), kResultOk);
  // 9 is no sample size. The other values are those Create() uses, so only the sample size can be
  // the cause of the refusal.
  ProcessSetup setup{kRealtime, 9, kBlock, kRate};
  EXPECT_NE(processor->setupProcessing(setup), kResultOk);

  // Process before setActive, with null buffers and buses, and a flush without samples.
  data.numSamples = kBlock;
  // No setupProcessing has succeeded yet either, and the block is still accepted.
  EXPECT_EQ(processor->process(data), kResultOk);
  ASSERT_EQ(component->setActive(1), kResultOk);
  // All zero: no samples, no buses and null parameter and event lists. Hosts make such calls to
  // pass on parameter changes without audio.
  ProcessData empty{};
  EXPECT_EQ(processor->process(empty), kResultOk);
  // The bus claims two channels while its channel pointer is null, so the count alone does not
  // allow a read.
  AudioBusBuffers nullBus{};
  nullBus.numChannels = 2;
  empty.numSamples = kBlock;
  empty.numInputs = 1;
  empty.numOutputs = 1;
  empty.inputs = &nullBus;
  empty.outputs = &nullBus;
  EXPECT_EQ(processor->process(empty), kResultOk);
  EXPECT_EQ(component->setActive(1), kResultOk) << "a second activation is no new one";

  // Terminated, then used again, then initialized anew.
  ASSERT_EQ(component->terminate(), kResultOk);
  // A repeated terminate succeeds too, and TearDown() relies on being able to call it once more.
  EXPECT_EQ(component->terminate(), kResultOk);
  EXPECT_EQ(controller->getParameterCount(), 0);
  // The object is still referenced after terminate, so its methods can be called, and it has to
  // answer with an error code.
  EXPECT_EQ(processor->process(data), kNotInitialized);
  // terminate is not final: the same object can be initialized again and lists its parameters once
  // more.
  ASSERT_EQ(component->initialize(&application), kResultOk);
  EXPECT_GT(controller->getParameterCount(), 0);
}

}  // namespace
}  // namespace vst3test
