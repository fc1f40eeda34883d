// Process callbacks side by side with memcpy of the same samples (the fastest honest copy),
// in one run. Counter: ratio_to_memcpy = time(process) / time(memcpy).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "spine_bench_host.h"

namespace {
// Times the plug-in's float and double process callbacks against memcpy of the same two channels.
// Each benchmark loads an instance, passes its callback to CompareWithCopies as a lambda, and
// closes the instance after the counters are set. Both sides work on the same buffers.
constexpr int kFrames = 512;
constexpr int kCallsPerRound = 64;

template <typename Sample>
struct Buffers {
  std::vector<Sample> in0 = std::vector<Sample>(kFrames, Sample(0.25)), in1 = std::vector<Sample>(kFrames, Sample(-0.5));
  std::vector<Sample> out0 = std::vector<Sample>(kFrames), out1 = std::vector<Sample>(kFrames);
  // These point into the vectors above, which must therefore be declared first; a copied Buffers
  // would still point at the original's samples.
  Sample* inputs[2] = {in0.data(), in1.data()};
  Sample* outputs[2] = {out0.data(), out1.data()};
};

template <typename Sample>
void MemcpyCopy(Buffers<Sample>& b) {
  for (int c = 0; c < 2; ++c) std::memcpy(b.outputs[c], b.inputs[c], sizeof(Sample) * kFrames);
  // Keeps the compiler from dropping copies whose output is never read.
  benchmark::ClobberMemory();
}

// Alternates the two in short rounds so that all see the same machine load.
template <typename Sample, typename Process>
void CompareWithCopies(benchmark::State& state, Process process) {
  Buffers<Sample> buffers;
  using Clock = std::chrono::steady_clock;
  Clock::duration processTime{}, memcpyTime{};
  long rounds = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    // Timing 64 calls between two clock reads spreads the cost of reading the clock over all of
    // them.
    for (int i = 0; i < kCallsPerRound; ++i) process(buffers);
    const auto t1 = Clock::now();
    for (int i = 0; i < kCallsPerRound; ++i) MemcpyCopy(buffers);
    const auto t2 = Clock::now();
    processTime += t1 - t0;
    memcpyTime += t2 - t1;
    ++rounds;
  }
  const auto ns = [&](Clock::duration d) {
    // Average per call: 1000 rounds make 64,000 calls on each side.
    return std::chrono::duration<double, std::nano>(d).count() / (kCallsPerRound * static_cast<double>(rounds));
  };
  state.counters["process_ns"] = ns(processTime);
  state.counters["memcpy_ns"] = ns(memcpyTime);
  state.counters["ratio_to_memcpy"] = ns(processTime) / ns(memcpyTime);
}

void BM_ProcessReplacing(benchmark::State& state) {
  AEffect* e = spine_bench::LoadPlugin(kFrames);
  // The block size matches the kFrames announced in LoadPlugin and the length of each buffer.
  CompareWithCopies<float>(state, [&](Buffers<float>& b) { e->processReplacing(e, b.inputs, b.outputs, kFrames); });
  spine_bench::ClosePlugin(e);
}

void BM_ProcessDoubleReplacing(benchmark::State& state) {
  AEffect* e = spine_bench::LoadPlugin(kFrames);
  CompareWithCopies<double>(state,
                            [&](Buffers<double>& b) { e->processDoubleReplacing(e, b.inputs, b.outputs, kFrames); });
  spine_bench::ClosePlugin(e);
}
}  // namespace

BENCHMARK(BM_ProcessReplacing)->MinTime(1.0);
BENCHMARK(BM_ProcessDoubleReplacing)->MinTime(1.0);
BENCHMARK_MAIN();
