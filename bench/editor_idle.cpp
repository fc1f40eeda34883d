// What an open editor costs while nobody touches it, on a real X display (run under
// xvfb-run; without DISPLAY it reports an error): the same editor on a thread of its own and
// on a host's loop (a plain poll loop standing for a host's, on the benchmark's thread), one
// after the other in each run, each idle for kIdleSeconds after it first painted.
// Counters: cpu_ms_per_s (process CPU time per second of idling, the host loop's own polling
// included), wakeups_per_s (the editor thread's context switches, or the host loop's callbacks
// into the editor), and hosted_over_own_* (hosted / own thread; at most 1 is the target).
#include <benchmark/benchmark.h>

#include <poll.h>
#include <time.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "seam/ControllerSeam.h"

#include <X11/Xlib.h>

namespace {

constexpr double kIdleSeconds = 2.0;
constexpr int kSettleMs = 500;
using Clock = std::chrono::steady_clock;

class QuietHost : public ISeamHost {
 public:
  void PerformEdit(int, double) override {}
  void RescanValues() override {}
  void RequestProcess() override {}
  bool ResizeView(int, int) override { return true; }
};

// A host's UI loop: polls the watched descriptors until the timer is due, then calls back.
class PollLoop : public ISeamEditorLoop {
 public:
  bool WatchFd(int fd) override {
    fds_.push_back(fd);
    return true;
  }
  void UnwatchFd(int fd) override { fds_.erase(std::remove(fds_.begin(), fds_.end(), fd), fds_.end()); }
  bool StartTimer(int periodMs) override {
    periodMs_ = periodMs;
    due_ = Clock::now() + std::chrono::milliseconds(periodMs);
    return true;
  }
  void StopTimer() override { periodMs_ = 0; }

  // Runs the loop for `seconds`; the number of callbacks made.
  long Run(ControllerSeam& seam, double seconds) {
    long callbacks = 0;
    const Clock::time_point end = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    while (Clock::now() < end) {
      std::vector<pollfd> polled;
      for (int fd : fds_) polled.push_back({fd, POLLIN, 0});
      const Clock::time_point wakeAt = periodMs_ > 0 ? std::min(due_, end) : end;
      // Rounded up: a wait cut to 0 ms would spin until the timer is due.
      const auto wait = std::chrono::ceil<std::chrono::milliseconds>(wakeAt - Clock::now()).count();
      if (poll(polled.data(), polled.size(), static_cast<int>(std::max<long long>(0, wait))) > 0) {
        seam.RunEditorLoop(false);
        ++callbacks;
      }
      if (periodMs_ > 0 && Clock::now() >= due_) {
        due_ = Clock::now() + std::chrono::milliseconds(periodMs_);
        seam.RunEditorLoop(true);
        ++callbacks;
      }
    }
    return callbacks;
  }

 private:
  std::vector<int> fds_;
  int periodMs_ = 0;
  Clock::time_point due_;
};

double ProcessCpuSeconds() {
  timespec now;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return now.tv_sec + now.tv_nsec / 1e9;
}

// Context switches of the editors' screen threads (each a wake-up of its loop, at least).
long EditorThreadSwitches() {
  long switches = 0;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    std::ifstream comm(task.path() / "comm");
    std::string name;
    std::getline(comm, name);
    if (name != "editor screen") continue;
    std::ifstream status(task.path() / "status");
    for (std::string line; std::getline(status, line);)
      if (line.rfind("voluntary_ctxt_switches:", 0) == 0 || line.rfind("nonvoluntary_ctxt_switches:", 0) == 0)
        switches += std::stol(line.substr(line.find(':') + 1));
  }
  return switches;
}

struct Idle {
  double cpuMsPerSecond = 0;
  double wakeupsPerSecond = 0;
};

Idle MeasureOwnThread(ControllerSeam& seam, Window parent) {
  seam.OpenEditor(reinterpret_cast<void*>(parent));
  std::this_thread::sleep_for(std::chrono::milliseconds(kSettleMs));
  const double cpu = ProcessCpuSeconds();
  const long switches = EditorThreadSwitches();
  std::this_thread::sleep_for(std::chrono::duration<double>(kIdleSeconds));
  Idle idle{(ProcessCpuSeconds() - cpu) * 1000 / kIdleSeconds, (EditorThreadSwitches() - switches) / kIdleSeconds};
  seam.CloseEditor();
  return idle;
}

Idle MeasureHostLoop(ControllerSeam& seam, Window parent) {
  PollLoop loop;
  seam.OpenEditor(reinterpret_cast<void*>(parent), &loop);
  loop.Run(seam, kSettleMs / 1000.0);
  const double cpu = ProcessCpuSeconds();
  const long callbacks = loop.Run(seam, kIdleSeconds);
  Idle idle{(ProcessCpuSeconds() - cpu) * 1000 / kIdleSeconds, callbacks / kIdleSeconds};
  seam.CloseEditor();
  return idle;
}

void EditorIdle(benchmark::State& state) {
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    state.SkipWithError("no X display: run under xvfb-run");
    return;
  }
  const Window parent = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 500, 600, 0, 0, 0);
  XMapWindow(display, parent);
  XSync(display, False);
  QuietHost host;
  std::unique_ptr<ControllerSeam> seam = ControllerSeam::Create(host);
  Idle own, hosted;
  for (auto _ : state) {
    own = MeasureOwnThread(*seam, parent);
    hosted = MeasureHostLoop(*seam, parent);
  }
  state.counters["own_cpu_ms_per_s"] = own.cpuMsPerSecond;
  state.counters["hosted_cpu_ms_per_s"] = hosted.cpuMsPerSecond;
  state.counters["own_wakeups_per_s"] = own.wakeupsPerSecond;
  state.counters["hosted_wakeups_per_s"] = hosted.wakeupsPerSecond;
  state.counters["hosted_over_own_cpu"] = hosted.cpuMsPerSecond / own.cpuMsPerSecond;
  state.counters["hosted_over_own_wakeups"] = hosted.wakeupsPerSecond / own.wakeupsPerSecond;
  seam.reset();
  XDestroyWindow(display, parent);
  XCloseDisplay(display);
}
BENCHMARK(EditorIdle)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
