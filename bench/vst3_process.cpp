// The VST3 plug-in's process call through the built module, as a host makes it:
//   BM_Vst3ProcessNoChanges/frames: a block with no changes and no events, out of place, side by
//     side with memcpy of the same two channels in the same rounds. Counter ratio_to_memcpy =
//     time(process) / time(memcpy); in_place_ns: the same call with the outputs on the inputs,
//     where there is nothing to copy (the call's fixed cost); for scale, the VST2 binding's
//     processReplacing on the same controller and buffers in the same rounds: ratio_to_vst2 =
//     time(VST3 process) / time(VST2 processReplacing).
//   BM_Vst3ParameterChangeToQueuedCc: the cost of one host parameter change in a block, from the
//     block's change list to its CC in the controller's queue: (time of a block with kChanges
//     changes - time of an empty block) / kChanges. Counter change_ns.
#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cstring>
#include <vector>

#include "spine_bench_host.h"
#include "stereo_buffers.h"
#include "vst3/Vst3ClassId.h"
#include "vst3/Vst3TestHost.h"  // tests/vst3/

using namespace vst3;

namespace {
constexpr int kMaxFrames = 2048;
constexpr int kChangeFrames = 512;
constexpr int kCallsPerRound = 64;
constexpr int kChanges = 16;
constexpr ParamID kDrive = 6;

struct Plugin {
  vst3test::Vst3Module module;
  vst3test::HostApplication application;
  IComponent* component = nullptr;
  IAudioProcessor* processor = nullptr;
  bench_audio::StereoBuffers buffers{kMaxFrames};
  AudioBusBuffers inBus{};
  AudioBusBuffers outBus{};
  AudioBusBuffers inPlaceBus{};
  vst3test::ParameterChanges noChanges;
  vst3test::ParameterChanges outputChanges;
  vst3test::EventList outputEvents;
  ProcessData data{};

  explicit Plugin(int frames) {
    std::string error;
    if (!module.Load(vst3test::ModulePath(), &error)) return;
    const std::array<char, 16> cid = vst3classid::ClassId();
    module.Factory()->createInstance(cid.data(), kIComponentIid.bytes, reinterpret_cast<void**>(&component));
    component->initialize(&application);
    component->queryInterface(kIAudioProcessorIid.bytes, reinterpret_cast<void**>(&processor));
    ProcessSetup setup{kRealtime, kSample32, kMaxFrames, 44100.0};
    processor->setupProcessing(setup);
    component->setActive(1);
    processor->setProcessing(1);
    inBus.numChannels = outBus.numChannels = inPlaceBus.numChannels = 2;
    inBus.channelBuffers32 = buffers.in;
    outBus.channelBuffers32 = buffers.out;
    inPlaceBus.channelBuffers32 = buffers.in;
    outputEvents.events.reserve(1024);
    data.symbolicSampleSize = kSample32;
    data.numSamples = frames;
    data.numInputs = data.numOutputs = 1;
    data.inputs = &inBus;
    data.outputs = &outBus;
    data.inputParameterChanges = &noChanges;
    data.outputParameterChanges = &outputChanges;
    data.outputEvents = &outputEvents;
    for (int i = 0; i < 200; ++i) Process(&noChanges);  // the start-up state has left
  }
  ~Plugin() {
    if (processor) processor->release();
    if (component) {
      component->setActive(0);
      component->terminate();
      component->release();
    }
  }
  void Process(vst3test::ParameterChanges* changes, bool inPlace = false) {
    data.inputParameterChanges = changes;
    data.outputs = inPlace ? &inPlaceBus : &outBus;
    outputEvents.events.clear();
    outputChanges.queues.clear();
    processor->process(data);
  }
};

using Clock = std::chrono::steady_clock;
double NsPerCall(Clock::duration d, long rounds) {
  return std::chrono::duration<double, std::nano>(d).count() / (kCallsPerRound * static_cast<double>(rounds));
}

void BM_Vst3ProcessNoChanges(benchmark::State& state) {
  const int frames = static_cast<int>(state.range(0));
  Plugin plugin(frames);
  bench_audio::StereoBuffers& buffers = plugin.buffers;
  AEffect* vst2 = spine_bench::LoadPlugin(kMaxFrames);
  vst2->dispatcher(vst2, effMainsChanged, 0, 1, nullptr, 0.0f);
  vst2->dispatcher(vst2, effStartProcess, 0, 0, nullptr, 0.0f);
  Clock::duration processTime{}, memcpyTime{}, vst2Time{}, inPlaceTime{};
  long rounds = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    for (int i = 0; i < kCallsPerRound; ++i) plugin.Process(&plugin.noChanges);
    const auto t1 = Clock::now();
    for (int i = 0; i < kCallsPerRound; ++i) {
      buffers.CopyThrough(static_cast<std::size_t>(frames));
      benchmark::ClobberMemory();
    }
    const auto t2 = Clock::now();
    for (int i = 0; i < kCallsPerRound; ++i) vst2->processReplacing(vst2, buffers.in, buffers.out, frames);
    const auto t3 = Clock::now();
    for (int i = 0; i < kCallsPerRound; ++i) plugin.Process(&plugin.noChanges, true);
    const auto t4 = Clock::now();
    processTime += t1 - t0;
    memcpyTime += t2 - t1;
    vst2Time += t3 - t2;
    inPlaceTime += t4 - t3;
    ++rounds;
  }
  spine_bench::ClosePlugin(vst2);
  state.counters["process_ns"] = NsPerCall(processTime, rounds);
  state.counters["memcpy_ns"] = NsPerCall(memcpyTime, rounds);
  state.counters["vst2_ns"] = NsPerCall(vst2Time, rounds);
  state.counters["in_place_ns"] = NsPerCall(inPlaceTime, rounds);
  state.counters["ratio_to_memcpy"] = NsPerCall(processTime, rounds) / NsPerCall(memcpyTime, rounds);
  state.counters["ratio_to_vst2"] = NsPerCall(processTime, rounds) / NsPerCall(vst2Time, rounds);
}
BENCHMARK(BM_Vst3ProcessNoChanges)->Arg(64)->Arg(256)->Arg(512)->Arg(2048)->MinTime(1.0);

void BM_Vst3ParameterChangeToQueuedCc(benchmark::State& state) {
  Plugin plugin(kChangeFrames);
  // Two lists of kChanges changes of Drive each at different values, so every one is a change.
  vst3test::ParameterChanges lists[2];
  for (int list = 0; list < 2; ++list) {
    for (int i = 0; i < kChanges; ++i) lists[list].Add(kDrive, i * 8, ((list * kChanges + i) % 128) / 127.0);
  }
  Clock::duration changedTime{}, emptyTime{};
  long rounds = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    for (int i = 0; i < kCallsPerRound; ++i) plugin.Process(&lists[i & 1]);
    const auto t1 = Clock::now();
    for (int i = 0; i < kCallsPerRound; ++i) plugin.Process(&plugin.noChanges);
    const auto t2 = Clock::now();
    changedTime += t1 - t0;
    emptyTime += t2 - t1;
    ++rounds;
  }
  state.counters["change_ns"] = (NsPerCall(changedTime, rounds) - NsPerCall(emptyTime, rounds)) / kChanges;
}
BENCHMARK(BM_Vst3ParameterChangeToQueuedCc)->MinTime(1.0);
}  // namespace

BENCHMARK_MAIN();
