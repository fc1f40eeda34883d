// An LV2 run of the built bundle's module with nothing changed, out of place, side by side with
// memcpy of the same two channels (the fastest honest copy), in one run and alternating in
// short rounds. Counter: ratio_to_memcpy = time(run) / time(memcpy); the target is 1.1 or less.
// in_place_ns: the same run with the outputs connected to the inputs, where there is nothing to
// copy (the run's fixed cost). The VST2 process call of the same controller on the same
// buffers is timed in the same rounds (vst2_ns, vst2_ratio).
#include <benchmark/benchmark.h>

#include <chrono>

#include "lv2/Lv2PortLayout.h"
#include "spine_bench_host.h"
#include "stereo_buffers.h"
#include "tests/lv2/Lv2TestHost.h"

namespace {
constexpr int kCallsPerRound = 64;

void BM_Lv2RunWithNoChanges(benchmark::State& state) {
  const auto frames = static_cast<std::uint32_t>(state.range(0));
  Lv2TestInstance instance;
  if (!instance.Valid() || frames > Lv2TestInstance::kMaxFrames) {
    state.SkipWithError("no instance");
    return;
  }
  instance.Activate();
  instance.RunBlocks();  // what the controller sends on start has left
  bench_audio::StereoBuffers buffers(frames);
  float** in = buffers.in;
  float** out = buffers.out;
  const LV2_Descriptor* plugin = Lv2Module::Get().Plugin();
  const auto connect = [&](float** outputs) {
    for (std::uint32_t c = 0; c < 2; ++c) {
      plugin->connect_port(instance.Handle(), Lv2PortLayout::kAudioInLeft + c, in[c]);
      plugin->connect_port(instance.Handle(), Lv2PortLayout::kAudioOutLeft + c, outputs[c]);
    }
  };
  AEffect* vst2 = spine_bench::LoadPlugin(static_cast<int>(frames));
  vst2->dispatcher(vst2, effMainsChanged, 0, 1, nullptr, 0.0f);
  vst2->dispatcher(vst2, effStartProcess, 0, 0, nullptr, 0.0f);
  using Clock = std::chrono::steady_clock;
  Clock::duration runTime{}, memcpyTime{}, vst2Time{}, inPlaceTime{};
  // kCallsPerRound calls of one kind, their time added to total.
  const auto timeRound = [](Clock::duration& total, auto call) {
    const auto start = Clock::now();
    for (int i = 0; i < kCallsPerRound; ++i) {
      call();
      benchmark::ClobberMemory();
    }
    total += Clock::now() - start;
  };
  long rounds = 0;
  for (auto _ : state) {
    connect(out);
    timeRound(runTime, [&] { instance.RunBare(frames); });
    timeRound(memcpyTime, [&] { buffers.CopyThrough(frames); });
    timeRound(vst2Time, [&] { vst2->processReplacing(vst2, in, out, static_cast<VstInt32>(frames)); });
    connect(in);
    timeRound(inPlaceTime, [&] { instance.RunBare(frames); });
    ++rounds;
  }
  const auto ns = [&](Clock::duration d) {
    return std::chrono::duration<double, std::nano>(d).count() / (kCallsPerRound * static_cast<double>(rounds));
  };
  state.counters["run_ns"] = ns(runTime);
  state.counters["memcpy_ns"] = ns(memcpyTime);
  state.counters["ratio_to_memcpy"] = ns(runTime) / ns(memcpyTime);
  state.counters["vst2_ns"] = ns(vst2Time);
  state.counters["vst2_ratio"] = ns(vst2Time) / ns(memcpyTime);
  state.counters["in_place_ns"] = ns(inPlaceTime);
  spine_bench::ClosePlugin(vst2);
}
}  // namespace

BENCHMARK(BM_Lv2RunWithNoChanges)->Arg(64)->Arg(256)->Arg(512)->Arg(2048)->MinTime(1.0);
BENCHMARK_MAIN();
