/*
 * Looks for slow growth by holding one instance and its editor open under random calls and
 * comparing resource peaks from early and late in the run. The calling thread owns the window: it
 * pumps messages, reopens the editor and takes the samples, while RandomCalls works on its own
 * threads. Those threads must be joined before the final counts are read and before the editor is
 * closed for good. The verdict combines the resource comparison with the count of altered audio
 * blocks.
 */
#include "tools/hostcheck/Soak.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "tools/hostcheck/CheckHost.h"
#include "tools/hostcheck/HostWindow.h"
#include "tools/hostcheck/RandomCalls.h"

#if defined(_WIN32)
#include <windows.h>
#include <psapi.h>
#else
#include <dirent.h>
#include <unistd.h>
#endif

namespace {

struct Sample {
  double residentMiB;
  long handles;  // open file descriptors on Linux, kernel handles on Windows
  long objects;  // windows and GDI objects
};

// A figure the system does not deliver stays at 0.
Sample TakeSample() {
  Sample sample{0.0, 0, HostWindow::LiveObjects()};
#if defined(_WIN32)
  PROCESS_MEMORY_COUNTERS counters = {};
  counters.cb = sizeof(counters);
  if (GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof(counters))) {
    sample.residentMiB = static_cast<double>(counters.WorkingSetSize) / (1024.0 * 1024.0);
  }
  DWORD handles = 0;
  if (GetProcessHandleCount(GetCurrentProcess(), &handles)) sample.handles = static_cast<long>(handles);
#else
  if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
    long size = 0, resident = 0;
    if (std::fscanf(statm, "%ld %ld", &size, &resident) == 2) {
      // The second field of statm counts pages, so 25600 pages of 4096 bytes make 100 MiB.
      sample.residentMiB = static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
    }
    std::fclose(statm);
  }
  // The count includes the two dot entries and the descriptor opendir itself holds. That offset is
  // the same in every sample, so it cancels out in the comparison.
  if (DIR* fds = opendir("/proc/self/fd")) {
    while (readdir(fds)) ++sample.handles;
    closedir(fds);
  }
#endif
  return sample;
}

}  // namespace

bool RunSoak(PluginEntryProc entry, int seconds, std::uint64_t seed) {
  CheckHost host(entry);
  if (!host.Valid()) {
    std::printf("FAIL soak: the entry returned no effect record\n0 passed, 1 failed\n");
    return false;
  }
  host.Open(44100.0f, 256);
  HostWindow window;
  host.Dispatch(effEditOpen, 0, 0, window.Handle());
  std::vector<Sample> samples;
  long calls = 0, badBlocks = 0;
  {
    // The inner scope ends the threads before the editor closes; the totals are copied out because
    // this object dies with it.
    RandomCalls randomCalls(host, seed);
    const auto start = std::chrono::steady_clock::now();
    auto nextSample = start;
    int ticks = 0;
    while (std::chrono::steady_clock::now() - start < std::chrono::seconds(seconds)) {
      HostWindow::Idle(8);
#if !defined(_WIN32)
      // The Linux layer's clock moves only when told; let real time pass as well.
      std::this_thread::sleep_for(std::chrono::milliseconds(8));
#endif
      if (++ticks % 500 == 0) {  // the editor is closed and opened again now and then
        host.Dispatch(effEditClose);
        host.Dispatch(effEditOpen, 0, 0, window.Handle());
      }
      if (std::chrono::steady_clock::now() >= nextSample) {
        samples.push_back(TakeSample());
        const Sample& s = samples.back();
        std::printf("sample %3zu: resident %.1f MiB, handles %ld, objects %ld, calls %ld\n", samples.size(), s.residentMiB,
                    s.handles, s.objects, randomCalls.Calls());
        // Flushed so that the samples so far are visible even if the run hangs or crashes.
        std::fflush(stdout);
        // Advances from the planned time, not from now, so small delays do not add up.
        nextSample += std::chrono::seconds(1);
      }
    }
    randomCalls.Stop();
    calls = randomCalls.Calls();
    badBlocks = randomCalls.BadBlocks();
  }
  host.Dispatch(effEditClose);

  // Compare the second fifth (after warm-up) with the last fifth.
  const std::size_t fifth = std::max<std::size_t>(1, samples.size() / 5);
  // Highest value of the chosen field in one window. Peaks are used because single samples swing,
  // for instance while the editor is being reopened.
  auto peak = [&](std::size_t from, double Sample::*field) {
    double best = 0;
    for (std::size_t i = from; i < from + fifth && i < samples.size(); ++i) best = std::max(best, samples[i].*field);
    return best;
  };
  auto peakCount = [&](std::size_t from, long Sample::*field) {
    long best = 0;
    for (std::size_t i = from; i < from + fifth && i < samples.size(); ++i) best = std::max(best, samples[i].*field);
    return best;
  };
  int failed = 0;
  // With fewer than five samples the windows would not be separate, so the resource comparison is
  // skipped.
  if (samples.size() < 5) {
    std::printf("FAIL soak: only %zu samples\n", samples.size());
    ++failed;
  } else {
    const std::size_t early = fifth, late = samples.size() - fifth;
    const double earlyMiB = peak(early, &Sample::residentMiB), lateMiB = peak(late, &Sample::residentMiB);
    // Allows the larger of 2 MiB and 5 percent: 20 MiB may become 22, and 100 MiB may become 105.
    if (lateMiB > earlyMiB + std::max(2.0, earlyMiB * 0.05)) {
      std::printf("FAIL soak.memory: resident memory grew from %.1f to %.1f MiB\n", earlyMiB, lateMiB);
      ++failed;
    }
    // No allowance here: a late peak just one handle higher fails.
    if (peakCount(late, &Sample::handles) > peakCount(early, &Sample::handles)) {
      std::printf("FAIL soak.handles: %ld -> %ld\n", peakCount(early, &Sample::handles), peakCount(late, &Sample::handles));
      ++failed;
    }
    if (peakCount(late, &Sample::objects) > peakCount(early, &Sample::objects)) {
      std::printf("FAIL soak.objects: %ld -> %ld\n", peakCount(early, &Sample::objects), peakCount(late, &Sample::objects));
      ++failed;
    }
  }
  if (badBlocks) {
    std::printf("FAIL soak.audio: %ld blocks did not pass through unchanged\n", badBlocks);
    ++failed;
  }
  std::printf("soak: %d s, %ld host calls, %zu samples\n", seconds, calls, samples.size());
  // The four are memory, handles, objects and audio, so one failure in a full run prints 3 passed,
  // 1 failed.
  std::printf("%d passed, %d failed\n", failed > 4 ? 0 : 4 - failed, failed);
  return failed == 0;
}
