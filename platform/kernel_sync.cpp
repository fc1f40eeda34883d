// Re-entrant locks, sleeping, thread ids and the per-thread last error.
#include <windows.h>

#include <mutex>
#include <thread>
#include <time.h>
#include <unistd.h>
#include <sys/syscall.h>

namespace {
thread_local DWORD lastError = 0;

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
  section->LayerLock = nullptr;
}

void WINAPI EnterCriticalSection(LPCRITICAL_SECTION section) {
  if (section && section->LayerLock) {
    LockOf(section)->lock();
    section->RecursionCount++;
  }
}

void WINAPI LeaveCriticalSection(LPCRITICAL_SECTION section) {
  if (section && section->LayerLock) {
    section->RecursionCount--;
    LockOf(section)->unlock();
  }
}

BOOL WINAPI TryEnterCriticalSection(LPCRITICAL_SECTION section) {
  if (!section || !section->LayerLock || !LockOf(section)->try_lock()) return FALSE;
  section->RecursionCount++;
  return TRUE;
}

void WINAPI Sleep(DWORD milliseconds) {
  timespec wait{static_cast<time_t>(milliseconds / 1000),
                static_cast<long>(milliseconds % 1000) * 1000000L};
  while (nanosleep(&wait, &wait) != 0) {
  }
}

DWORD WINAPI GetCurrentThreadId(void) { return static_cast<DWORD>(syscall(SYS_gettid)); }
DWORD WINAPI GetCurrentProcessId(void) { return static_cast<DWORD>(getpid()); }

}  // extern "C"
