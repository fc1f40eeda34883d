// The plug-in lock: a re-entrant Win32 critical section. Being the system's own lock (the
// Linux layer's on Linux) lets the window layer see who holds it: an editor shown in a host's
// X11 window runs its messages on a thread of its own, serialised by the lock its creator held,
// and a thread closing that window lets go of it while the window's thread finishes.
#pragma once

#include <windows.h>

class IEffectLock {
 public:
  IEffectLock() { InitializeCriticalSection(&section_); }
  ~IEffectLock() { DeleteCriticalSection(&section_); }
  IEffectLock(const IEffectLock&) = delete;
  IEffectLock& operator=(const IEffectLock&) = delete;

  void Enter() { EnterCriticalSection(&section_); }
  void Leave() { LeaveCriticalSection(&section_); }
  bool TryEnter() { return TryEnterCriticalSection(&section_) != FALSE; }

 private:
  CRITICAL_SECTION section_;
};
