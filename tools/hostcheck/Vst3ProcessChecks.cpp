// VST3 processing as hosts do it and as careless hosts do: frame counts 0, 1, odd and the
// announced maximum in 32 and 64 bits, in place and apart; process data with null buffers,
// null channel arrays, null lists; odd setups.
#include <climits>
#include <cmath>
#include <limits>
#include <vector>

#include "tools/hostcheck/Vst3Instance.h"
#include "vst3/Vst3Abi.h"

using namespace vst3;

namespace {

void FrameCounts(CheckContext& context) {
  const int frameCounts[] = {0, 1, 2, 3, 17, 255, 333, Vst3Instance::kMaxBlock - 1, Vst3Instance::kMaxBlock};
  for (std::int32_t sampleSize : {kSample32, kSample64}) {
    Vst3Instance instance(context.Factory());
    if (!instance.Valid() || !instance.Start(sampleSize)) return context.Fail("no started instance");
    const int bits = sampleSize == kSample64 ? 64 : 32;
    for (int repeat = 0; repeat < context.Count(5); ++repeat) {
      for (int frames : frameCounts) {
        for (bool inPlace : {false, true}) {
          if (!instance.PassesThrough(frames, context.Seed() + static_cast<std::uint64_t>(frames), sampleSize, inPlace))
            context.Fail("%d frames, %d-bit%s: the block did not pass through", frames, bits,
                         inPlace ? ", in place" : "");
        }
      }
    }
    instance.PassesThrough(-1, context.Seed(), sampleSize);  // a negative count: nothing to do
    ExpectVst3Healthy(context, instance, "every frame count");
  }
}

// A process call made from this data; answers are not judged, only survived.
void Survive(IAudioProcessor* processor, ProcessData data) { processor->process(data); }

// Out of the sanitizer's null checks: the null record is the host's, passed on purpose.
__attribute__((no_sanitize("null"))) void NullData(CheckContext& context) {
  Vst3Instance instance(context.Factory());
  if (!instance.Valid() || !instance.Start()) return context.Fail("no started instance");
  IAudioProcessor* processor = instance.processor;
  processor->process(NullReference<ProcessData>());
  const int frames = 128;
  // Room for the frames in either width: the cases read the same buffers as 32 and 64 bits.
  std::vector<float> left(2 * frames), right(2 * frames);
  float* channels[] = {left.data(), right.data()};
  float* nullChannels[] = {nullptr, nullptr};
  float* oneNull[] = {left.data(), nullptr};
  AudioBusBuffers bus{};
  bus.numChannels = 2;
  bus.channelBuffers32 = channels;
  AudioBusBuffers noArray{};
  noArray.numChannels = 2;
  AudioBusBuffers nullArrays = bus;
  nullArrays.channelBuffers32 = nullChannels;
  AudioBusBuffers halfNull = bus;
  halfNull.channelBuffers32 = oneNull;
  AudioBusBuffers noChannels{};
  const ProcessData full = Vst3Instance::OneBusEachWay(&bus, &bus, frames, kSample32);
  // Each case one field off a full call; the lists stay null unless set.
  for (AudioBusBuffers* odd : {&noArray, &nullArrays, &halfNull, &noChannels}) {
    for (int side = 0; side < 2; ++side) {
      ProcessData data = full;
      (side == 0 ? data.inputs : data.outputs) = odd;
      Survive(processor, data);
      data.symbolicSampleSize = kSample64;  // the same pointers read as the other width
      Survive(processor, data);
    }
  }
  ProcessData data = full;
  data.inputs = nullptr;
  Survive(processor, data);
  data.outputs = nullptr;
  Survive(processor, data);
  data = full;
  data.numInputs = 0;
  data.numOutputs = 0;
  Survive(processor, data);
  data.numSamples = 0;
  data.inputs = data.outputs = nullptr;
  Survive(processor, data);
  // Null lists with real ones beside them, and a data event without its bytes.
  vst3host::ParameterChanges changes;
  changes.Add(0, 0, 0.5);
  vst3host::EventList events;
  Event sysex{};
  sysex.type = Event::kDataEvent;
  sysex.data.size = 1000;
  sysex.data.bytes = nullptr;
  events.events.push_back(sysex);
  data = full;
  data.inputParameterChanges = &changes;
  data.inputEvents = &events;
  Survive(processor, data);
  ExpectVst3Healthy(context, instance, "process data with null pointers");
}

void OddSetups(CheckContext& context) {
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  struct Setup {
    std::int32_t mode, sampleSize, maxBlock;
    double rate;
  };
  const Setup setups[] = {{kRealtime, kSample32, 0, 44100.0},
                          {kRealtime, kSample32, -1, 44100.0},
                          {kRealtime, kSample32, INT_MAX, 44100.0},
                          {kRealtime, kSample32, 512, 0.0},
                          {kRealtime, kSample32, 512, -48000.0},
                          {kRealtime, kSample32, 512, nan},
                          {kRealtime, kSample32, 512, inf},
                          {kRealtime, kSample32, 512, 1.0e12},
                          {kOffline, kSample64, 1, 1.0},
                          {99, 7, 512, 44100.0}};
  for (const Setup& odd : setups) {
    Vst3Instance instance(context.Factory());
    if (!instance.Valid() || !instance.initialized) return context.Fail("no initialized instance");
    ProcessSetup setup{odd.mode, odd.sampleSize, odd.maxBlock, odd.rate};
    instance.processor->setupProcessing(setup);
    if (instance.component->setActive(1) == kResultOk) {
      instance.PassesThrough(64, context.Seed());
      instance.component->setActive(0);
    }
    ExpectVst3Healthy(context, instance, "an odd setupProcessing");
  }
}

}  // namespace

void AddVst3ProcessChecks(CheckList& checks) {
  checks.push_back({"vst3.process.frame-counts", FrameCounts});
  checks.push_back({"vst3.process.null-data", NullData});
  checks.push_back({"vst3.process.odd-setup", OddSetups});
}
