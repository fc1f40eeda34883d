// Milliseconds of audio from the first process call after a restore (effSetChunk while suspended,
// as a project opening does) until the last of its 24 CC messages reaches the unit, in a host
// that takes MIDI handed over outside process calls (applied to its next block at their delta
// frames) and in one that drops it (answers 0). The baseline is the least possible: 24 messages
// 1 ms apart end at 23 ms. Counters: ms_until_last_cc and ratio_to_23ms; the target is 25 ms.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <vector>

#include "vst/PluginEntry.h"

namespace {
constexpr int kBlock = 512;
constexpr double kRate = 44100.0;

struct RestoreHost {
  bool takesOutside = true;
  bool processing = false;
  long block = 0;
  // Each message once, at its first arrival: frames from the start of the first block.
  std::map<std::array<char, 3>, long> firstArrival;
  bool recording = false;
};
RestoreHost* current = nullptr;

VstIntPtr VSTCALLBACK Callback(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void* ptr, float) {
  if (opcode != audioMasterProcessEvents || !ptr || !current) return 0;
  if (!current->processing && !current->takesOutside) return 0;
  const VstEvents* events = static_cast<const VstEvents*>(ptr);
  for (VstInt32 i = 0; current->recording && i < events->numEvents; ++i) {
    const VstMidiEvent* event = reinterpret_cast<const VstMidiEvent*>(EventEntries(events)[i]);
    const std::array<char, 3> bytes = {event->midiData[0], event->midiData[1], event->midiData[2]};
    // Outside events land in the next block, the first one after the restore.
    const long frame = (current->processing ? current->block * kBlock : 0) + event->deltaFrames;
    current->firstArrival.emplace(bytes, frame);
  }
  return 1;
}

void Process(AEffect* e, RestoreHost& host, int blocks) {
  std::vector<float> in(kBlock, 0.0f), out(kBlock, 0.0f);
  float* inputs[] = {in.data(), in.data()};
  float* outputs[] = {out.data(), out.data()};
  for (int i = 0; i < blocks; ++i) {
    host.processing = true;
    e->processReplacing(e, inputs, outputs, kBlock);
    host.processing = false;
    ++host.block;
  }
}

// One restore; the ms of audio until its last message reached the unit.
double RestoreOnce(bool takesOutside) {
  RestoreHost host;
  host.takesOutside = takesOutside;
  current = &host;
  AEffect* e = CreatePluginInstance(&Callback);
  e->dispatcher(e, effOpen, 0, 0, nullptr, 0.0f);
  e->dispatcher(e, effSetSampleRate, 0, 0, nullptr, static_cast<float>(kRate));
  e->dispatcher(e, effSetBlockSize, 0, kBlock, nullptr, 0.0f);
  e->setParameter(e, 6, 99.0f / 127.0f);
  void* data = nullptr;
  const VstIntPtr size = e->dispatcher(e, effGetChunk, 0, 0, &data, 0.0f);
  std::vector<char> chunk(static_cast<const char*>(data), static_cast<const char*>(data) + size);
  e->setParameter(e, 6, 1.0f / 127.0f);
  e->dispatcher(e, effMainsChanged, 0, 1, nullptr, 0.0f);
  Process(e, host, 4);
  e->dispatcher(e, effMainsChanged, 0, 0, nullptr, 0.0f);
  host.block = 0;
  host.recording = true;
  e->dispatcher(e, effSetChunk, 0, static_cast<VstIntPtr>(chunk.size()), chunk.data(), 0.0f);
  e->dispatcher(e, effMainsChanged, 0, 1, nullptr, 0.0f);
  Process(e, host, 8);
  e->dispatcher(e, effClose, 0, 0, nullptr, 0.0f);
  current = nullptr;
  if (host.firstArrival.size() != 24) return -1.0;
  long last = 0;
  for (const auto& arrival : host.firstArrival) last = std::max(last, arrival.second);
  return last * 1000.0 / kRate;
}

void BM_RestoreReachesTheUnit(benchmark::State& state) {
  const bool takesOutside = state.range(0) != 0;
  double ms = 0.0;
  for (auto _ : state) ms = RestoreOnce(takesOutside);
  if (ms < 0.0) state.SkipWithError("the restore did not reach the unit whole");
  state.counters["ms_until_last_cc"] = ms;
  state.counters["ratio_to_23ms"] = ms / 23.0;
  state.SetLabel(takesOutside ? "host takes MIDI outside process calls" : "host drops MIDI outside process calls");
}
}  // namespace

BENCHMARK(BM_RestoreReachesTheUnit)->Arg(1)->Arg(0)->Iterations(20);
BENCHMARK_MAIN();
