// Editor drawing speed against the 8.33 ms frame of the 120 Hz redraw timer: a full redraw of
// the default editor, and one host-moved slider from ShowParameterValue to the presented
// rectangle. Counters: frame_fraction = time per iteration / 8.333 ms. Also the heap taken by
// one instance with its editor open.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <windows.h>

#include "core/IEffectBase.h"
#include "gui/IGraphics.h"
#include "qmc_layer.h"
#include "spine_bench_host.h"

namespace {

constexpr double kFrameSeconds = 1.0 / 120.0;

LRESULT CALLBACK FrameProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(window, message, wParam, lParam);
}

// One instance with its editor open in a host window of the layer, first paint done.
struct OpenEditor {
  AEffect* effect = nullptr;
  HWND frame = nullptr;
  IEffectBase* plugin = nullptr;
  IGraphics* editor = nullptr;

  OpenEditor() {
    if (!QmcLayerIsClassRegistered("BenchFrame")) {
      WNDCLASSA cls = {};
      cls.lpfnWndProc = FrameProc;
      cls.lpszClassName = "BenchFrame";
      RegisterClassA(&cls);
    }
    frame = CreateWindowExA(0, "BenchFrame", "", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 640, 600, nullptr, nullptr,
                            nullptr, nullptr);
    effect = spine_bench::LoadPlugin(512);
    effect->dispatcher(effect, effEditOpen, 0, 0, frame, 0.0f);
    plugin = static_cast<IEffectBase*>(effect->object);
    editor = static_cast<IGraphics*>(plugin->GetEditor());
    QmcLayerAdvanceClock(8);
  }
  ~OpenEditor() {
    effect->dispatcher(effect, effEditClose, 0, 0, nullptr, 0.0f);
    spine_bench::ClosePlugin(effect);
    DestroyWindow(frame);
  }
};

void BM_FullRedraw(benchmark::State& state) {
  OpenEditor open;
  for (auto _ : state) {
    {
      IGraphics::EditorLockScope lock(open.editor);
      open.editor->MarkAllControlsDirty();
    }
    QmcLayerAdvanceClock(8);  // one tick: dirty test, every control painted, presented
  }
  state.counters["frame_fraction"] = benchmark::Counter(
      kFrameSeconds * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FullRedraw)->Unit(benchmark::kMicrosecond);

void BM_HostMovesOneSlider(benchmark::State& state) {
  OpenEditor open;
  double value = 0.0;
  for (auto _ : state) {
    value = value > 0.5 ? 0.1 : 0.9;
    {
      IEffectBase::ScopedLock lock(open.plugin);  // as the core hands values over
      open.editor->ShowParameterValue(6, value, true);
    }
    QmcLayerAdvanceClock(8);  // the tick that presents the slider's rectangle
  }
  state.counters["frame_fraction"] = benchmark::Counter(
      kFrameSeconds * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_HostMovesOneSlider)->Unit(benchmark::kMicrosecond);

// Heap in use by one instance with its editor open and painted, fonts included (the first
// instance in a process makes the shared fonts).
void BM_HeapOfOneOpenInstance(benchmark::State& state) {
  double bytes = 0.0;
  for (auto _ : state) {
    size_t before = mallinfo2().uordblks;
    {
      OpenEditor open;
      bytes = static_cast<double>(mallinfo2().uordblks - before);
    }
  }
  state.counters["heap_bytes"] = bytes;
}
BENCHMARK(BM_HeapOfOneOpenInstance)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
