/*
 * Loads the plug-in module for each test and plays the host around it. Create() makes the
 * component, initializes it, fetches its other faces and sets up processing; Activate() must come
 * after that and before blocks are run as a host would run them. Process() sends one block and
 * returns the events the plug-in put out, and CcsOf() reduces such events to plain controller
 * triples. TearDown() stops the component and gives the references back.
 */
#include "Vst3PluginFixture.h"

#include <cstring>

#if defined(_WIN32)
#include <windows.h>
#endif

#include "vst3/Vst3ClassId.h"

using namespace vst3;

namespace vst3test {

void Vst3PluginTest::SetUp() {
  std::string error;
  ASSERT_TRUE(module.Load(ModulePath(), &error)) << error;
  application.runLoop = &runLoop;
}

void Vst3PluginTest::TearDown() {
  // component is null if the test created nothing or creation failed.
  if (component) {
    component->setActive(0);
    component->terminate();
  }
  // Each pointer came with its own reference. The list type is spelled out because the four
  // pointer types differ and could not be deduced.
  for (FUnknown* face : std::initializer_list<FUnknown*>{midiMapping, controller, processor, component}) {
    if (face) face->release();
  }
}

void Vst3PluginTest::Create() {
  const std::array<char, 16> cid = vst3classid::ClassId();
  ASSERT_EQ(module.Factory()->createInstance(cid.data(), kIComponentIid.bytes, reinterpret_cast<void**>(&component)),
            kResultOk);
  ASSERT_TRUE(component);
  ASSERT_EQ(component->initialize(&application), kResultOk);
  ASSERT_EQ(component->queryInterface(kIAudioProcessorIid.bytes, reinterpret_cast<void**>(&processor)), kResultOk);
  ASSERT_EQ(component->queryInterface(kIEditControllerIid.bytes, reinterpret_cast<void**>(&controller)), kResultOk);
  ASSERT_EQ(component->queryInterface(kIMidiMappingIid.bytes, reinterpret_cast<void**>(&midiMapping)), kResultOk);
  ASSERT_EQ(controller->setComponentHandler(&handler), kResultOk);
  ProcessSetup setup{kRealtime, kSample32, kBlock, kRate};
  ASSERT_EQ(processor->setupProcessing(setup), kResultOk);
}

void Vst3PluginTest::Activate() {
  ASSERT_EQ(component->setActive(1), kResultOk);
  ASSERT_EQ(processor->setProcessing(1), kResultOk);
}

void Vst3PluginTest::Deactivate() {
  ASSERT_EQ(processor->setProcessing(0), kResultOk);
  ASSERT_EQ(component->setActive(0), kResultOk);
}

std::vector<Event> Vst3PluginTest::Process(ParameterChanges* changes, EventList* events) {
  std::vector<float> left(kBlock, 0.0f), right(kBlock, 0.0f);
  float* channels[] = {left.data(), right.data()};
  AudioBusBuffers in{};
  in.numChannels = 2;
  in.channelBuffers32 = channels;
  // Copies the channel pointers too, so the plug-in works in place: output overwrites input.
  AudioBusBuffers out = in;
  ParameterChanges noChanges;
  EventList output;
  // Cleared for each block; being a field, it can still be read after the call returns.
  lastOutputChanges = ParameterChanges();
  ProcessData data{};
  data.processMode = kRealtime;
  data.symbolicSampleSize = kSample32;
  data.numSamples = kBlock;
  data.numInputs = 1;
  data.numOutputs = 1;
  data.inputs = &in;
  data.outputs = &out;
  data.inputParameterChanges = changes ? changes : &noChanges;
  data.outputParameterChanges = &lastOutputChanges;
  data.inputEvents = events;
  data.outputEvents = &output;
  EXPECT_EQ(processor->process(data), kResultOk);
  return output.events;
}

std::vector<Event> Vst3PluginTest::ProcessUntilQuiet(int maxBlocks) {
  std::vector<Event> all;
  for (int block = 0; block < maxBlocks; ++block) {
    std::vector<Event> sent = Process();
    for (Event& event : sent) {
      // Offsets count from the start of a block; this makes them count from the first one. Offset
      // 5 in block 2 becomes 5 + 2 * kBlock.
      event.sampleOffset += block * kBlock;
      all.push_back(event);
    }
  }
  return all;
}

ParamID Vst3PluginTest::MidiMapId(int channel, int cc) {
  ParamID id = 0;
  EXPECT_EQ(midiMapping->getMidiControllerAssignment(0, static_cast<std::int16_t>(channel), static_cast<CtrlNumber>(cc), id),
            kResultTrue);
  return id;
}

void Vst3PluginTest::ServeUiThread() {
#if defined(_WIN32)
  // PeekMessageW does not wait, so the loop ends once the queue is empty. The null window takes in
  // messages for all windows of this thread.
  for (MSG message; PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE);) DispatchMessageW(&message);
#else
  runLoop.FireTimers();
#endif
}

std::vector<std::array<int, 3>> CcsOf(const std::vector<Event>& events) {
  std::vector<std::array<int, 3>> ccs;
  for (const Event& event : events) {
    // Numbers from 128 up stand for pitch bend, pressure and program change, not controllers.
    if (event.type == Event::kLegacyMidiCcOutEvent && event.midiCcOut.controlNumber < 128)
      ccs.push_back({event.sampleOffset, event.midiCcOut.controlNumber, event.midiCcOut.value});
  }
  return ccs;
}

}  // namespace vst3test
