// Re-entrant locks, sleeping, the tick count, thread ids and the per-thread last error.
#include "platform/kernel_sync.h"

#include <algorithm>
#include <mutex>
#include <thread>
#include <time.h>
#include <unistd.h>
#include <sys/syscall.h>

namespace {
// Builds critical sections on std::recursive_mutex and records, for each thread, which sections it
// holds and how deeply. Entering locks first and then records; leaving updates the record and then
// unlocks. LeaveAllHeld uses that record to release everything the calling thread holds, and
// RetakeHeld takes the returned list back. The last error is also kept per thread, so one thread's
// failure never shows in another.
thread_local DWORD lastError = 0;
thread_local std::vector<qmckernel::HeldSection> heldSections;

// Entering A, B and A again leaves A with depth 2 and B with depth 1, in order of first entry.
void NoteEntered(LPCRITICAL_SECTION section) {
  for (auto& held : heldSections)
    if (held.section == section) {
      ++held.depth;
      return;
    }
  heldSections.push_back({section, 1});
}

void NoteLeft(LPCRITICAL_SECTION section) {
  auto it = std::find_if(heldSections.begin(), heldSections.end(),
                         [&](const qmckernel::HeldSection& held) { return held.section == section; });
  if (it != heldSections.end() && --it->depth <= 0) heldSections.erase(it);
}

std::recursive_mutex* LockOf(LPCRITICAL_SECTION section) {
  return static_cast<std::recursive_mutex*>(section->LayerLock);
}
}  // namespace

extern "C" {

DWORD WINAPI GetLastError(void) { return lastError; }
void WINAPI SetLastError(DWORD error) { lastError = error; }

void WINAPI InitializeCriticalSection(LPCRITICAL_SECTION section) {
  if (!section) return;
  *section = CRITICAL_SECTION{};
  section->LayerLock = new std::recursive_mutex();
}

void WINAPI DeleteCriticalSection(LPCRITICAL_SECTION section) {
  if (!section) return;
  delete LockOf(section);
  // With the lock null, later Enter and Leave calls do nothing and TryEnterCriticalSection returns
  // FALSE.
  section->LayerLock = nullptr;
}

void WINAPI EnterCriticalSection(LPCRITICAL_SECTION section) {
  if (section && section->LayerLock) {
    LockOf(section)->lock();
    // Changed only while the mutex is held, so the count needs no atomic.
    section->RecursionCount++;
    NoteEntered(section);
  }
}

void WINAPI LeaveCriticalSection(LPCRITICAL_SECTION section) {
  if (section && section->LayerLock) {
    section->RecursionCount--;
    NoteLeft(section);
    LockOf(section)->unlock();
  }
}

BOOL WINAPI TryEnterCriticalSection(LPCRITICAL_SECTION section) {
  // try_lock also succeeds when this thread already owns the section, which then counts as one
  // more level.
  if (!section || !section->LayerLock || !LockOf(section)->try_lock()) return FALSE;
  section->RecursionCount++;
  NoteEntered(section);
  return TRUE;
}

void WINAPI Sleep(DWORD milliseconds) {
  // 1500 ms becomes 1 second and 500000000 ns, keeping the nanoseconds below one second as
  // nanosleep requires.
  timespec wait{static_cast<time_t>(milliseconds / 1000),
                static_cast<long>(milliseconds % 1000) * 1000000L};
  // When a signal interrupts the sleep, the remaining time is written back to wait and the loop
  // sleeps for that.
  while (nanosleep(&wait, &wait) != 0) {
  }
}

ULONGLONG WINAPI GetTickCount64(void) {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
  // Widened before multiplying; 12 s and 345678901 ns give 12345.
  return static_cast<ULONGLONG>(now.tv_sec) * 1000u + static_cast<ULONGLONG>(now.tv_nsec / 1000000);
}

DWORD WINAPI GetCurrentThreadId(void) { return static_cast<DWORD>(syscall(SYS_gettid)); }
DWORD WINAPI GetCurrentProcessId(void) { return static_cast<DWORD>(getpid()); }

}  // extern "C"

namespace qmckernel {

std::vector<HeldSection> SectionsHeldByThisThread() { return heldSections; }

std::vector<HeldSection> LeaveAllHeld() {
  // A copy is needed because LeaveCriticalSection erases from heldSections during the loop.
  std::vector<HeldSection> held = heldSections;
  for (auto it = held.rbegin(); it != held.rend(); ++it)
    for (int i = 0; i < it->depth; ++i) LeaveCriticalSection(it->section);
  return held;
}

// Takes the sections in order of first entry, each as many times as it was held, so the depths
// match those before LeaveAllHeld.
void RetakeHeld(const std::vector<HeldSection>& held) {
  for (const HeldSection& entry : held)
    for (int i = 0; i < entry.depth; ++i) EnterCriticalSection(entry.section);
}

}  // namespace qmckernel
