// Waits until a point of the steady clock has passed, however coarse the system's sleep is.
// The C++ library's own sleep_until sleeps once for the time left, and some Windows runtimes
// round a sleep down to whole milliseconds: a wait of 0.9 ms there does not wait at all, and
// messages meant to be 1 ms apart leave microseconds apart. So each wait is rounded up to a
// whole millisecond there, and the clock is read again until the point has passed.
#pragma once

#include <chrono>
#include <thread>

inline void SleepUntil(std::chrono::steady_clock::time_point deadline) {
  for (auto now = std::chrono::steady_clock::now(); now < deadline; now = std::chrono::steady_clock::now()) {
#if defined(_WIN32)
    std::this_thread::sleep_for(std::chrono::ceil<std::chrono::milliseconds>(deadline - now));
#else
    std::this_thread::sleep_for(deadline - now);
#endif
  }
}
