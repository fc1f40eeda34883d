// The CLAP process call, in-process on the binding: with no changes, side by side with memcpy
// of the same samples (ratio_to_memcpy = time(process) / time(memcpy)), and the cost of one
// host parameter event that becomes a queued CC (event_ns = time(process with the event) -
// time(process without), both measured in the same rounds).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <utility>
#include <vector>

#include "clap/ClapEntry.h"
#include "clap/ClapPlugin.h"

using namespace clap_abi;

namespace {
constexpr std::uint32_t kFrames = 2048;
constexpr int kCallsPerRound = 64;
constexpr clap_id kDrive = 6;
using Clock = std::chrono::steady_clock;

struct Lists {
  std::vector<clap_event_param_value> in;
  int pushed = 0;
  clap_input_events input = {this, [](const clap_input_events* list) {
                               return static_cast<std::uint32_t>(static_cast<const Lists*>(list->ctx)->in.size());
                             },
                             [](const clap_input_events* list, std::uint32_t index) {
                               return &static_cast<const Lists*>(list->ctx)->in[index].header;
                             }};
  clap_output_events output = {this, [](const clap_output_events* list, const clap_event_header*) {
                                 ++static_cast<Lists*>(list->ctx)->pushed;
                                 return true;
                               }};
};

struct Bench {
  clap_host host = {};
  const clap_plugin* plugin = nullptr;
  std::vector<float> in0 = std::vector<float>(kFrames, 0.25f), in1 = std::vector<float>(kFrames, -0.5f);
  std::vector<float> out0 = std::vector<float>(kFrames), out1 = std::vector<float>(kFrames);
  float* inputs[2] = {in0.data(), in1.data()};
  float* outputs[2] = {out0.data(), out1.data()};
  clap_audio_buffer input = {inputs, nullptr, 2, 0, 0};
  clap_audio_buffer output = {outputs, nullptr, 2, 0, 0};
  clap_process process = {};
  Lists quiet, changing;

  explicit Bench(std::uint32_t frames) {
    host.clap_version = CLAP_VERSION;
    host.name = "bench";
    host.vendor = host.url = host.version = "";
    host.get_extension = [](const clap_host*, const char*) -> const void* { return nullptr; };
    host.request_restart = host.request_process = host.request_callback = [](const clap_host*) {};
    ClapEntry::Init("");
    const auto* factory = static_cast<const clap_plugin_factory*>(ClapEntry::Factory(CLAP_PLUGIN_FACTORY_ID));
    plugin = factory->create_plugin(factory, &host, ClapEntry::kPluginId);
    plugin->init(plugin);
    plugin->activate(plugin, 44100.0, 1, kFrames);
    plugin->start_processing(plugin);
    process.steady_time = -1;
    process.frames_count = frames;
    process.audio_inputs = &input;
    process.audio_outputs = &output;
    process.audio_inputs_count = process.audio_outputs_count = 1;
    clap_event_param_value event = {};
    event.header = {sizeof event, 0, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_PARAM_VALUE, 0};
    event.param_id = kDrive;
    event.note_id = -1;
    event.port_index = event.channel = event.key = -1;
    changing.in.push_back(event);
  }
  ~Bench() {
    plugin->stop_processing(plugin);
    plugin->deactivate(plugin);
    plugin->destroy(plugin);
    ClapEntry::Deinit();
  }
  void Process(Lists& lists) {
    process.in_events = &lists.input;
    process.out_events = &lists.output;
    plugin->process(plugin, &process);
  }
};

// Runs first and second in alternating rounds of kCallsPerRound calls each, so both see the
// same machine load; the mean time of one call of each, in ns.
template <class First, class Second>
std::pair<double, double> SideBySide(benchmark::State& state, First first, Second second) {
  Clock::duration firstTime{}, secondTime{};
  long rounds = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    for (int i = 0; i < kCallsPerRound; ++i) first();
    const auto t1 = Clock::now();
    for (int i = 0; i < kCallsPerRound; ++i) second();
    const auto t2 = Clock::now();
    firstTime += t1 - t0;
    secondTime += t2 - t1;
    ++rounds;
  }
  const auto ns = [&](Clock::duration total) {
    return std::chrono::duration<double, std::nano>(total).count() / (kCallsPerRound * static_cast<double>(rounds));
  };
  return {ns(firstTime), ns(secondTime)};
}

void BM_ClapProcessWithNoChanges(benchmark::State& state) {
  const auto frames = static_cast<std::uint32_t>(state.range(0));
  Bench bench(frames);
  const auto [process, copy] = SideBySide(
      state, [&] { bench.Process(bench.quiet); },
      [&] {
        for (int c = 0; c < 2; ++c) std::memcpy(bench.outputs[c], bench.inputs[c], sizeof(float) * frames);
        benchmark::ClobberMemory();
      });
  state.counters["process_ns"] = process;
  state.counters["memcpy_ns"] = copy;
  state.counters["ratio_to_memcpy"] = process / copy;
}

// One-frame blocks, so the audio costs next to nothing and the event's way to the queue shows.
void BM_ClapParameterEventToQueuedCc(benchmark::State& state) {
  Bench bench(1);
  double value = 0.0;
  const auto [withEvent, without] = SideBySide(
      state,
      [&] {
        bench.changing.in[0].value = value;
        value = value < 127.0 ? value + 1.0 : 0.0;
        bench.Process(bench.changing);
      },
      [&] { bench.Process(bench.quiet); });
  state.counters["process_with_event_ns"] = withEvent;
  state.counters["process_without_ns"] = without;
  state.counters["event_ns"] = withEvent - without;
}
}  // namespace

// A block as hosts commonly use, and the largest the bench buffers hold.
BENCHMARK(BM_ClapProcessWithNoChanges)->Arg(256)->Arg(kFrames)->MinTime(1.0);
BENCHMARK(BM_ClapParameterEventToQueuedCc)->MinTime(1.0)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK_MAIN();
