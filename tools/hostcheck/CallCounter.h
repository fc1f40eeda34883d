// Counts what a real-time call must not do: take memory from the heap, or wait (sleeps, waits
// on other threads, files, message boxes). Counting is per thread and only while started, so
// other threads and the host's own work outside a counted span do not show.
// On Linux the host program interposes the C and C++ allocators and the waiting calls, for the
// whole process; on Windows it patches the plug-in module's import table.
#pragma once

#include <string>

namespace CallCounter {

struct Counts {
  long allocations = 0;
  long blockingCalls = 0;
};

// Makes the module's calls countable. False, with the reason, where this build cannot count
// (a sanitizer owns the allocator) or the module cannot be patched.
bool Prepare(void* moduleHandle, std::string* whyNot);
// Starts counting on the calling thread, from zero.
void Start();
// Stops counting on the calling thread and returns what was seen since Start.
Counts Stop();

}  // namespace CallCounter
