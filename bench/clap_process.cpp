// The CLAP process call, in-process on the binding: with no changes, out of place, side by
// side with memcpy of the same two channels (ratio_to_memcpy = time(process) / time(memcpy)),
// and in place (in_place_ns: nothing to copy, the call's fixed cost), in the same rounds; and
// the cost of one host parameter event that becomes a queued CC (event_ns = time(process with
// the event) - time(process without), both measured in the same rounds).
#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cstring>
#include <vector>

#include "clap/ClapEntry.h"
#include "clap/ClapPlugin.h"
#include "stereo_buffers.h"

using namespace clap_abi;

namespace {
constexpr std::uint32_t kMaxFrames = 2048;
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
  bench_audio::StereoBuffers buffers{kMaxFrames};
  clap_audio_buffer input = {buffers.in, nullptr, 2, 0, 0};
  clap_audio_buffer output = {buffers.out, nullptr, 2, 0, 0};
  clap_audio_buffer inPlaceOutput = {buffers.in, nullptr, 2, 0, 0};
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
    plugin->activate(plugin, 44100.0, 1, kMaxFrames);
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
  void Process(Lists& lists, bool inPlace = false) {
    process.audio_outputs = inPlace ? &inPlaceOutput : &output;
    process.in_events = &lists.input;
    process.out_events = &lists.output;
    plugin->process(plugin, &process);
  }
};

// Runs the calls in turn, in rounds of kCallsPerRound calls each, so all see the same machine
// load; the mean time of one call of each, in ns.
template <class... Calls>
std::array<double, sizeof...(Calls)> SideBySide(benchmark::State& state, Calls... calls) {
  std::array<Clock::duration, sizeof...(Calls)> times{};
  long rounds = 0;
  for (auto _ : state) {
    std::size_t which = 0;
    const auto timeOne = [&](auto& call) {
      const auto start = Clock::now();
      for (int i = 0; i < kCallsPerRound; ++i) call();
      times[which++] += Clock::now() - start;
    };
    (timeOne(calls), ...);
    ++rounds;
  }
  std::array<double, sizeof...(Calls)> ns{};
  for (std::size_t i = 0; i < ns.size(); ++i)
    ns[i] = std::chrono::duration<double, std::nano>(times[i]).count() / (kCallsPerRound * static_cast<double>(rounds));
  return ns;
}

void BM_ClapProcessWithNoChanges(benchmark::State& state) {
  const auto frames = static_cast<std::uint32_t>(state.range(0));
  Bench bench(frames);
  const auto [process, copy, inPlace] = SideBySide(
      state, [&] { bench.Process(bench.quiet); },
      [&] {
        bench.buffers.CopyThrough(frames);
        benchmark::ClobberMemory();
      },
      [&] { bench.Process(bench.quiet, true); });
  state.counters["process_ns"] = process;
  state.counters["memcpy_ns"] = copy;
  state.counters["in_place_ns"] = inPlace;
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

BENCHMARK(BM_ClapProcessWithNoChanges)->Arg(64)->Arg(256)->Arg(512)->Arg(kMaxFrames)->MinTime(1.0);
BENCHMARK(BM_ClapParameterEventToQueuedCc)->MinTime(1.0)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK_MAIN();
