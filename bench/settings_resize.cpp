// One corner-drag step of the scalable editor (GuiScale.ini read and write, layout passes,
// window resize, full redraw and present), against the 8.33 ms frame of the 120 Hz timer.
// Side by side in the same run: the same step where the scale does not change (no resize),
// a full redraw alone, and the settings-file update alone, to show where the time goes.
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

GuiScaleFile ScaleFile() {
  GuiScaleFile file;
  file.SetLocation(AppDataFolder(), "Plumvane", "Plumvane's QUEN Marzel Controller v1.0.0");
  return file;
}

// The time per iteration as a percentage of one 120 Hz frame.
void ReportFrameShare(benchmark::State& state) {
  state.counters["frame_%"] = benchmark::Counter(static_cast<double>(state.iterations()) * kFrameSeconds / 100.0,
                                                 benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// One instance with its editor open at scale 1 in a host window, the grip held down.
class HeldGrip {
 public:
  HeldGrip() {
    ScaleFile().Write(1.0);
    effect_ = CreatePluginInstance(QuietHost);
    effect_->dispatcher(effect_, effOpen, 0, 0, nullptr, 0.0f);
    WNDCLASSA hostClass{};
    hostClass.lpfnWndProc = PlainWindow;
    hostClass.lpszClassName = "QmcBenchHost";
    RegisterClassA(&hostClass);
    host_ = CreateWindowExA(0, "QmcBenchHost", "Host", WS_OVERLAPPEDWINDOW, 0, 0, 1200, 1200, nullptr, nullptr,
                            nullptr, nullptr);
    effect_->dispatcher(effect_, effEditOpen, 0, 0, host_, 0.0f);
    QmcLayerAdvanceClock(kTimerTickMs);
    controller_ = static_cast<QuenMarzelController*>(static_cast<IEffectVST*>(effect_->object));
    editor_ = static_cast<HWND>(controller_->Editor()->NativeWindow());
    const IBounds grip = Grip()->Bounds();
    x_ = (grip.left + grip.right) / 2;
    y_ = (grip.top + grip.bottom) / 2;
    QmcLayerSendMouse(editor_, WM_MOUSEMOVE, x_, y_, 0);
    QmcLayerSendMouse(editor_, WM_LBUTTONDOWN, x_, y_, MK_LBUTTON);
  }
  ~HeldGrip() {
    QmcLayerSendMouse(editor_, WM_LBUTTONUP, x_, y_, 0);
    effect_->dispatcher(effect_, effEditClose, 0, 0, nullptr, 0.0f);
    effect_->dispatcher(effect_, effClose, 0, 0, nullptr, 0.0f);
    DestroyWindow(host_);
  }
  IEditorResizeControl* Grip() { return dynamic_cast<IEditorResizeControl*>(controller_->GetEditorResize()); }
  IGraphics* Editor() { return controller_->Editor(); }
  void DragTo(int x, int y) {
    x_ = x;
    y_ = y;
    QmcLayerSendMouse(editor_, WM_MOUSEMOVE, x, y, MK_LBUTTON);
  }

 private:
  AEffect* effect_ = nullptr;
  QuenMarzelController* controller_ = nullptr;
  HWND host_ = nullptr;
  HWND editor_ = nullptr;
  int x_ = 0;
  int y_ = 0;
};

// Alternates between two pointer positions; resizing picks two scales, otherwise two
// positions on the same diagonal (same scale, same window size).
void RunDragSteps(benchmark::State& state, bool resizing) {
  AppDataFolder();
  HeldGrip session;
  const int firstX = 615, firstY = 727;
  const int secondX = resizing ? 512 : 616, secondY = resizing ? 606 : 726;
  bool first = true;
  for (auto _ : state) {
    session.DragTo(first ? firstX : secondX, first ? firstY : secondY);
    first = !first;
    QmcLayerAdvanceClock(kTimerTickMs);  // the timer redraws every control and presents
  }
  const double scale = session.Grip()->CurrentScale();
  if (scale != 1342.0 / 895.0 && scale != 1118.0 / 895.0) state.SkipWithError("the drag missed the grip");
  ReportFrameShare(state);
}

void BM_CornerDragStep(benchmark::State& state) { RunDragSteps(state, true); }
BENCHMARK(BM_CornerDragStep)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_CornerDragStepSameSize(benchmark::State& state) { RunDragSteps(state, false); }
BENCHMARK(BM_CornerDragStepSameSize)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Every control drawn and presented at scale 1.5, with no layout and no file work.
void BM_FullRedraw(benchmark::State& state) {
  AppDataFolder();
  HeldGrip session;
  session.DragTo(615, 727);
  QmcLayerAdvanceClock(kTimerTickMs);
  for (auto _ : state) {
    session.Editor()->MarkAllControlsDirty();
    QmcLayerAdvanceClock(kTimerTickMs);
  }
  ReportFrameShare(state);
}
BENCHMARK(BM_FullRedraw)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The settings-file part of a step on its own: one load and one rewrite.
void BM_GuiScaleUpdate(benchmark::State& state) {
  GuiScaleFile file = ScaleFile();
  double scale = 1.5;
  for (auto _ : state) {
    file.Update(scale);
    scale = scale == 1.5 ? 1.25 : 1.5;
  }
  ReportFrameShare(state);
}
BENCHMARK(BM_GuiScaleUpdate)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
