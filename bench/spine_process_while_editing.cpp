// How long the audio thread's process calls take while the editor works on the window thread
// (full repaints, corner-grip drag steps, and the Transmit and Init commands), against the
// same calls with the editor closed, in one run. Idle and busy phases alternate in rounds so
// that both see the same machine load. The audio thread calls processReplacing (2 x 512
// frames) once per millisecond, as a host with short blocks would.
// Counters, in microseconds: idle_/busy_ p50, p999 (99.9th percentile) and max;
// ratio_p999 = busy p999 / idle p999; max_over_idle_us = busy max - idle max. The machine's
// scheduler shows up in the worst case too, so each call also notes whether its thread was
// switched out during it: *_max_kept_us is the longest call that was not switched out at all,
// and *_blocked counts calls that gave up the processor themselves (waited on a lock).
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "controller/ControllerMenu.h"
#include "controller/QuenMarzelController.h"
#include "gui/IEditorResizeControl.h"
#include "gui/IGraphics.h"
#include "platform/include/qmc_layer.h"
#include "vst/PluginEntry.h"
#include "vst/VstAbi.h"

namespace {

constexpr int kFrames = 512;
constexpr int kCallsPerPhase = 1500;
constexpr int kRounds = 4;
constexpr DWORD kTimerTickMs = 9;  // one tick of the editor's 8 ms timer
using Clock = std::chrono::steady_clock;

std::atomic<long> eventsReceived{0};

VstIntPtr VSTCALLBACK CountingHost(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void* ptr, float) {
  if (opcode == audioMasterVersion) return 2400;
  if (opcode == audioMasterProcessEvents && ptr) {
    eventsReceived += static_cast<const VstEvents*>(ptr)->numEvents;
    return 1;
  }
  return 0;
}

LRESULT CALLBACK PlainWindow(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(window, message, wParam, lParam);
}

// GuiScale.ini, which every drag step rewrites, in a private folder for the whole run.
void UsePrivateAppData() {
  static const std::string folder = [] {
    char pattern[] = "/tmp/qmc-bench-XXXXXX";
    std::string made = mkdtemp(pattern);
    setenv("XDG_DATA_HOME", made.c_str(), 1);
    return made;
  }();
}

struct Buffers {
  std::vector<float> in0 = std::vector<float>(kFrames, 0.25f), in1 = std::vector<float>(kFrames, -0.5f);
  std::vector<float> out0 = std::vector<float>(kFrames), out1 = std::vector<float>(kFrames);
  float* inputs[2] = {in0.data(), in1.data()};
  float* outputs[2] = {out0.data(), out1.data()};
};

struct Timings {
  std::vector<double> all;   // microseconds per call
  std::vector<double> kept;  // the calls during which the thread was never switched out
  long blocked = 0;          // calls during which the thread waited of its own accord
  long preempted = 0;        // calls during which the scheduler took the processor away
};

// Calls processReplacing once per millisecond until `count` calls are timed.
void RunAudio(AEffect* effect, int count, Timings* timings) {
  Buffers buffers;
  auto next = Clock::now();
  for (int i = 0; i < count; ++i) {
    next += std::chrono::milliseconds(1);
    std::this_thread::sleep_until(next);
    rusage before{}, after{};
    getrusage(RUSAGE_THREAD, &before);
    const auto t0 = Clock::now();
    effect->processReplacing(effect, buffers.inputs, buffers.outputs, kFrames);
    const auto t1 = Clock::now();
    getrusage(RUSAGE_THREAD, &after);
    const double us = std::chrono::duration<double, std::micro>(t1 - t0).count();
    timings->all.push_back(us);
    const bool blocked = after.ru_nvcsw != before.ru_nvcsw, preempted = after.ru_nivcsw != before.ru_nivcsw;
    timings->blocked += blocked;
    timings->preempted += preempted;
    if (!blocked && !preempted) timings->kept.push_back(us);
  }
}

// The window thread's work while the editor is open: a full repaint every tick, a grip drag
// step every tick, and a Transmit or Init command every tenth tick.
void WorkTheEditor(QuenMarzelController* controller, HWND editorWindow, const std::atomic<bool>& audioDone) {
  IGraphics* editor = controller->GetEditor();
  const IBounds grip = controller->GetEditor()->GetControl(editor->NumControls() - 1)->Bounds();
  const int x = (grip.left + grip.right) / 2, y = (grip.top + grip.bottom) / 2;
  QmcLayerSendMouse(editorWindow, WM_MOUSEMOVE, x, y, 0);
  QmcLayerSendMouse(editorWindow, WM_LBUTTONDOWN, x, y, MK_LBUTTON);
  for (int tick = 0; !audioDone; ++tick) {
    const bool wide = tick % 2 == 0;
    QmcLayerSendMouse(editorWindow, WM_MOUSEMOVE, wide ? 500 : 420, wide ? 590 : 497, MK_LBUTTON);
    {
      IGraphics::EditorLockScope lock(editor);
      editor->MarkAllControlsDirty();
    }
    if (tick % 10 == 0) {
      controller->RunMenuCommand(tick % 20 == 0 ? ControllerMenu::kTransmitState : ControllerMenu::kInitState);
    }
    QmcLayerAdvanceClock(kTimerTickMs);  // the timer tick: the repaint, presented
  }
  QmcLayerSendMouse(editorWindow, WM_LBUTTONUP, x, y, 0);
}

double Percentile(std::vector<double> values, double fraction) {
  std::sort(values.begin(), values.end());
  const size_t at = std::min(values.size() - 1, static_cast<size_t>(fraction * static_cast<double>(values.size())));
  return values[at];
}

void BM_ProcessWhileEditing(benchmark::State& state) {
  UsePrivateAppData();
  WNDCLASSA hostClass{};
  hostClass.lpfnWndProc = PlainWindow;
  hostClass.lpszClassName = "QmcBenchHostFrame";
  if (!QmcLayerIsClassRegistered(hostClass.lpszClassName)) RegisterClassA(&hostClass);
  HWND frame = CreateWindowExA(0, hostClass.lpszClassName, "Host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 1200,
                               1200, nullptr, nullptr, nullptr, nullptr);
  AEffect* effect = CreatePluginInstance(CountingHost);
  effect->dispatcher(effect, effOpen, 0, 0, nullptr, 0.0f);
  effect->dispatcher(effect, effSetSampleRate, 0, 0, nullptr, 44100.0f);
  effect->dispatcher(effect, effSetBlockSize, 0, kFrames, nullptr, 0.0f);
  effect->dispatcher(effect, effMainsChanged, 0, 1, nullptr, 0.0f);
  auto* controller = static_cast<QuenMarzelController*>(static_cast<IEffectVST*>(effect->object));

  Timings idle, busy;
  for (Timings* t : {&idle, &busy}) {
    t->all.reserve(kRounds * kCallsPerPhase);
    t->kept.reserve(kRounds * kCallsPerPhase);
  }
  for (auto _ : state) {
    for (int round = 0; round < kRounds; ++round) {
      std::thread quiet([&] { RunAudio(effect, kCallsPerPhase, &idle); });  // the editor is closed
      quiet.join();

      effect->dispatcher(effect, effEditOpen, 0, 0, frame, 0.0f);
      QmcLayerAdvanceClock(kTimerTickMs);
      HWND editorWindow = static_cast<HWND>(controller->GetEditor()->NativeWindow());
      std::atomic<bool> audioDone{false};
      std::thread audio([&] {
        RunAudio(effect, kCallsPerPhase, &busy);
        audioDone = true;
      });
      WorkTheEditor(controller, editorWindow, audioDone);
      audio.join();
      effect->dispatcher(effect, effEditClose, 0, 0, nullptr, 0.0f);
    }
  }
  effect->dispatcher(effect, effMainsChanged, 0, 0, nullptr, 0.0f);
  effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
  DestroyWindow(frame);
  if (eventsReceived == 0) state.SkipWithError("no MIDI reached the host: the commands did not run");

  const double idleP999 = Percentile(idle.all, 0.999), busyP999 = Percentile(busy.all, 0.999);
  const double idleMax = Percentile(idle.all, 1.0), busyMax = Percentile(busy.all, 1.0);
  state.counters["idle_p50_us"] = Percentile(idle.all, 0.5);
  state.counters["idle_p999_us"] = idleP999;
  state.counters["idle_max_us"] = idleMax;
  state.counters["busy_p50_us"] = Percentile(busy.all, 0.5);
  state.counters["busy_p999_us"] = busyP999;
  state.counters["busy_max_us"] = busyMax;
  state.counters["ratio_p999"] = busyP999 / idleP999;
  state.counters["max_over_idle_us"] = busyMax - idleMax;
  state.counters["idle_max_kept_us"] = Percentile(idle.kept, 1.0);
  state.counters["busy_max_kept_us"] = Percentile(busy.kept, 1.0);
  state.counters["kept_max_over_idle_us"] = Percentile(busy.kept, 1.0) - Percentile(idle.kept, 1.0);
  state.counters["idle_blocked"] = static_cast<double>(idle.blocked);
  state.counters["busy_blocked"] = static_cast<double>(busy.blocked);
  state.counters["idle_preempted"] = static_cast<double>(idle.preempted);
  state.counters["busy_preempted"] = static_cast<double>(busy.preempted);
  state.counters["calls_each"] = static_cast<double>(idle.all.size());
}
BENCHMARK(BM_ProcessWhileEditing)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
