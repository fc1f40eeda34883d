// A host parameter change that leaves as one CC message: setParameter through to the host's
// process-events callback. Reported as the median over repetitions.
#include <benchmark/benchmark.h>

#include "spine_bench_host.h"

namespace {
void BM_SetParameterToMidi(benchmark::State& state) {
  AEffect* e = spine_bench::LoadPlugin(512);
  spine_bench::eventsReceived = 0;
  const VstInt32 index = static_cast<VstInt32>(state.range(0));
  float value = 0.0f;
  for (auto _ : state) {
    e->setParameter(e, index, value);
    value = value < 1.0f ? value + 0.125f : 0.0f;
  }
  if (spine_bench::eventsReceived != static_cast<long>(state.iterations())) state.SkipWithError("not one event per change");
  spine_bench::ClosePlugin(e);
  state.SetLabel(index == 4 ? "list parameter (Filter Mode)" : "numeric parameter (Drive)");
}
}  // namespace

BENCHMARK(BM_SetParameterToMidi)->Arg(4)->Arg(6)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK_MAIN();
