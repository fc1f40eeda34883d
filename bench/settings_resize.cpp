// One corner-drag step of the scalable editor (GuiScale.ini read and write, layout passes,
// window resize, full redraw and present), against the 8.33 ms frame of the 120 Hz timer.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <string>

#include "controller/QuenMarzelController.h"
#include "gui/GuiScaleFile.h"
#include "gui/IControl.h"
#include "gui/IEditorResizeControl.h"
#include "gui/IGraphics.h"
#include "platform/include/qmc_layer.h"
#include "vst/PluginEntry.h"
#include "vst/VstAbi.h"

namespace {

constexpr double kFrameSeconds = 1.0 / 120.0;
constexpr DWORD kTimerTickMs = 9;  // one tick of the editor's 8 ms timer

VstIntPtr VSTCALLBACK QuietHost(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float) {
  return opcode == audioMasterVersion ? 2400 : 0;
}

LRESULT CALLBACK PlainWindow(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(window, message, wParam, lParam);
}

// GuiScale.ini in a private folder for the whole run.
const std::string& AppDataFolder() {
  static const std::string folder = [] {
    char pattern[] = "/tmp/qmc-bench-XXXXXX";
    std::string made = mkdtemp(pattern);
    setenv("XDG_DATA_HOME", made.c_str(), 1);
    return made;
  }();
  return folder;
}

// The time per iteration as a percentage of one 120 Hz frame.
void ReportFrameShare(benchmark::State& state) {
  state.counters["frame_%"] = benchmark::Counter(static_cast<double>(state.iterations()) * kFrameSeconds / 100.0,
                                                 benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_CornerDragStep(benchmark::State& state) {
  AppDataFolder();
  AEffect* effect = CreatePluginInstance(QuietHost);
  effect->dispatcher(effect, effOpen, 0, 0, nullptr, 0.0f);
  WNDCLASSA hostClass{};
  hostClass.lpfnWndProc = PlainWindow;
  hostClass.lpszClassName = "QmcBenchHost";
  RegisterClassA(&hostClass);
  HWND host = CreateWindowExA(0, "QmcBenchHost", "Host", WS_OVERLAPPEDWINDOW, 0, 0, 1200, 1200, nullptr,
                              nullptr, nullptr, nullptr);
  effect->dispatcher(effect, effEditOpen, 0, 0, host, 0.0f);
  QmcLayerAdvanceClock(kTimerTickMs);
  auto* controller = static_cast<QuenMarzelController*>(static_cast<IEffectVST*>(effect->object));
  HWND editor = static_cast<HWND>(controller->GetEditor()->NativeWindow());

  // Take hold of the grip in the bottom-right corner, then move between two scales.
  const IBounds grip = dynamic_cast<IControl*>(controller->GetEditorResize())->Bounds();
  const int gripX = (grip.left + grip.right) / 2;
  const int gripY = (grip.top + grip.bottom) / 2;
  QmcLayerSendMouse(editor, WM_MOUSEMOVE, gripX, gripY, 0);
  QmcLayerSendMouse(editor, WM_LBUTTONDOWN, gripX, gripY, MK_LBUTTON);
  int steps = 0;
  bool larger = true;
  for (auto _ : state) {
    if (larger) {
      QmcLayerSendMouse(editor, WM_MOUSEMOVE, 615, 727, MK_LBUTTON);
    } else {
      QmcLayerSendMouse(editor, WM_MOUSEMOVE, 512, 606, MK_LBUTTON);
    }
    larger = !larger;
    QmcLayerAdvanceClock(kTimerTickMs);  // the timer redraws every control and presents
    ++steps;
  }
  // Every step must have rescaled the editor, or the run measured something else.
  auto* resize = dynamic_cast<IEditorResizeControl*>(controller->GetEditorResize());
  const double scale = resize ? resize->CurrentScale() : 0.0;
  if (steps > 0 && scale != 1342.0 / 895.0 && scale != 1118.0 / 895.0) state.SkipWithError("the drag missed the grip");
  QmcLayerSendMouse(editor, WM_LBUTTONUP, 512, 606, 0);
  ReportFrameShare(state);

  effect->dispatcher(effect, effEditClose, 0, 0, nullptr, 0.0f);
  effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
  DestroyWindow(host);
}
BENCHMARK(BM_CornerDragStep)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The settings-file part of the same step on its own: one load and one rewrite.
void BM_GuiScaleReadWrite(benchmark::State& state) {
  GuiScaleFile file;
  file.SetLocation(AppDataFolder(), "Plumvane", "Plumvane's QUEN Marzel Controller v1.0.0");
  double scale = 1.5;
  for (auto _ : state) {
    file.Update(scale);
    scale = scale == 1.5 ? 1.25 : 1.5;
  }
  ReportFrameShare(state);
}
BENCHMARK(BM_GuiScaleReadWrite)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
