/*
 * Makes a plug-in from the factory's first class, collects its four faces and drives audio through
 * it. Start and Stop bracket processing, PassesThrough sends random samples and compares the
 * output with a copy of them, and ExpectVst3Healthy joins both with a look at the parameters. A
 * constructor that fails early leaves the faces null, and the other methods use them without a
 * test, so callers ask Valid() first.
 */
#include "tools/hostcheck/Vst3Instance.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "vst3/Vst3Abi.h"

using namespace vst3;

namespace {
// The one class of the module: the first class record's id.
bool FirstClassId(IPluginFactory* factory, PClassInfo* info) {
  return factory && factory->countClasses() > 0 && factory->getClassInfo(0, info) == kResultOk;
}

template <class Face>
Face* Query(IComponent* component, const Iid& iid) {
  void* face = nullptr;
  if (!component || component->queryInterface(iid.bytes, &face) != kResultOk) return nullptr;
  return static_cast<Face*>(face);
}

void SetChannels(AudioBusBuffers& bus, float** channels) { bus.channelBuffers32 = channels; }
void SetChannels(AudioBusBuffers& bus, double** channels) { bus.channelBuffers64 = channels; }

template <typename Sample>
struct Block {
  std::vector<std::vector<Sample>> in, out;
  std::vector<Sample*> inPointers, outPointers;
};
}  // namespace

Vst3Instance::Vst3Instance(IPluginFactory* factory, bool initialize) {
#if !defined(_WIN32)
  // Set before initialize, which hands the application to the plug-in and may be where it looks
  // for the run loop.
  application.runLoop = &runLoop;
#endif
  PClassInfo info;
  if (!FirstClassId(factory, &info)) return;
  void* made = nullptr;
  if (factory->createInstance(info.cid, kIComponentIid.bytes, &made) != kResultOk || !made) return;
  component = static_cast<IComponent*>(made);
  if (initialize) initialized = component->initialize(&application) == kResultOk;
  // The faces are fetched even if initialize was skipped or refused, so a check can call them on
  // an uninitialized component.
  processor = Query<IAudioProcessor>(component, kIAudioProcessorIid);
  controller = Query<IEditController>(component, kIEditControllerIid);
  midiMapping = Query<IMidiMapping>(component, kIMidiMappingIid);
  // A caller that passes false for initialize gets no handler here and has to set it after its own
  // initialize call.
  if (controller && initialized) controller->setComponentHandler(&handler);
}

// Deactivates and terminates whatever state the instance is in, so a plug-in may see these calls a
// second time or without an initialize. After ReleaseWithoutStopping the component is null and
// nothing is sent. The application, run loop and handler are members, so they are still alive
// during these calls.
Vst3Instance::~Vst3Instance() {
  if (component) {
    component->setActive(0);
    component->terminate();
  }
  ReleaseWithoutStopping();
}

void Vst3Instance::ReleaseWithoutStopping() {
  // The component, from which the others were queried, goes last. Clearing the pointers afterwards
  // makes a second call do nothing.
  for (FUnknown* face : {static_cast<FUnknown*>(midiMapping), static_cast<FUnknown*>(controller),
                         static_cast<FUnknown*>(processor), static_cast<FUnknown*>(component)}) {
    if (face) face->release();
  }
  component = nullptr;
  processor = nullptr;
  controller = nullptr;
  midiMapping = nullptr;
}

bool Vst3Instance::Start(std::int32_t sampleSize, int maxBlock) {
  ProcessSetup setup{kRealtime, sampleSize, maxBlock, kRate};
  // The order counts, and the first refusal ends the chain: a component that refuses setActive is
  // never asked to process.
  return processor->setupProcessing(setup) == kResultOk && component->setActive(1) == kResultOk &&
         processor->setProcessing(1) == kResultOk;
}

void Vst3Instance::Stop() {
  processor->setProcessing(0);
  component->setActive(0);
}

template <typename Sample>
static bool RunBlock(IAudioProcessor* processor, int frames, std::uint64_t seed, std::int32_t sampleSize, bool inPlace,
                     IParameterChanges* changes, IEventList* events) {
  Random random(seed);
  Block<Sample> block;
  // At least one sample is allocated, so a count of 0 or -1 still passes real pointers. The
  // comparison then covers 0 bytes, and the result rests on the answer of process alone.
  const std::size_t length = static_cast<std::size_t>(frames > 0 ? frames : 1);
  block.in.assign(2, std::vector<Sample>(length));
  block.out.assign(2, std::vector<Sample>(length, Sample(0)));
  for (auto& channel : block.in)
    for (Sample& sample : channel) sample = static_cast<Sample>(random.FiniteFloat());
  // Copied before the call, because in place the plug-in writes over its own input.
  const std::vector<std::vector<Sample>> expected = block.in;
  for (int c = 0; c < 2; ++c) {
    block.inPointers.push_back(block.in[c].data());
    block.outPointers.push_back(inPlace ? block.in[c].data() : block.out[c].data());
  }
  AudioBusBuffers in{}, out{};
  in.numChannels = out.numChannels = 2;
  SetChannels(in, block.inPointers.data());
  SetChannels(out, block.outPointers.data());
  vst3host::ParameterChanges noChanges, outputChanges;
  vst3host::EventList outputEvents;
  ProcessData data = Vst3Instance::OneBusEachWay(&in, &out, frames, sampleSize);
  // Without changes the plug-in gets an empty list, while a null event list is passed on as null.
  data.inputParameterChanges = changes ? changes : &noChanges;
  data.outputParameterChanges = &outputChanges;
  data.inputEvents = events;
  data.outputEvents = &outputEvents;
  if (processor->process(data) != kResultOk) return false;
  for (int c = 0; c < 2; ++c) {
    const Sample* result = block.outPointers[static_cast<std::size_t>(c)];
    // Compares bits, not values: 0.0 and -0.0 count as different.
    if (std::memcmp(result, expected[c].data(), sizeof(Sample) * static_cast<std::size_t>(frames > 0 ? frames : 0)) !=
        0)
      return false;
  }
  return true;
}

ProcessData Vst3Instance::OneBusEachWay(AudioBusBuffers* in, AudioBusBuffers* out, int frames,
                                        std::int32_t sampleSize) {
  ProcessData data{};
  data.processMode = kRealtime;
  data.symbolicSampleSize = sampleSize;
  data.numSamples = frames;
  data.numInputs = data.numOutputs = 1;
  data.inputs = in;
  data.outputs = out;
  return data;
}

bool Vst3Instance::PassesThrough(int frames, std::uint64_t seed, std::int32_t sampleSize, bool inPlace,
                                 IParameterChanges* changes, IEventList* events) {
  // The random samples are floats in both widths, merely widened here to double. Any size other
  // than kSample64 runs with float buffers.
  if (sampleSize == kSample64) return RunBlock<double>(processor, frames, seed, sampleSize, inPlace, changes, events);
  return RunBlock<float>(processor, frames, seed, sampleSize, inPlace, changes, events);
}

std::vector<ParamID> Vst3Instance::ParameterIds() {
  std::vector<ParamID> ids;
  const std::int32_t count = controller->getParameterCount();
  for (std::int32_t i = 0; i < count; ++i) {
    ParameterInfo info;
    // An index the controller refuses is left out, so there can be fewer ids than
    // getParameterCount says.
    if (controller->getParameterInfo(i, info) == kResultOk) ids.push_back(info.id);
  }
  return ids;
}

// Leaves a healthy instance active and processing, in 32 bits with the default block size,
// whatever state it came in.
void ExpectVst3Healthy(CheckContext& context, Vst3Instance& instance, const char* after) {
  for (const ParamID id : instance.ParameterIds()) {
    const double value = instance.controller->getParamNormalized(id);
    // Written as a negated range so that NaN fails too: both comparisons are false for it, and the
    // negation makes that a fault.
    if (!(value >= 0.0 && value <= 1.0)) return context.Fail("after %s: parameter %u reads %g", after, id, value);
    String128 text;
    // Filled with non-zero bytes, so a terminator found among the 128 characters was written by
    // the plug-in. A refusal to give a text is accepted.
    std::memset(text, 0xAB, sizeof text);
    if (instance.controller->getParamStringByValue(id, value, text) == kResultOk &&
        std::find(text, text + 128, char16(0)) == text + 128)
      return context.Fail("after %s: the text of parameter %u has no end", after, id);
  }
  // The instance may still be running from the check before, so it is stopped before Start sets it
  // up again.
  instance.Stop();
  if (!instance.Start()) return context.Fail("after %s: the instance does not start", after);
  if (!instance.PassesThrough(64, 99)) context.Fail("after %s: audio no longer passes through unchanged", after);
}
