/*
 * Supplies the battery's random floats, scaled repeat counts, fault texts and parallel runs. Fail
 * appends without a lock, so the parallel runner gives each thread its own fault string and
 * reports only after joining them all.
 */
#include "tools/hostcheck/CheckList.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <thread>

float Random::FiniteFloat() {
  switch (Below(6)) {
    case 0:
      return Unit() * 2.0f - 1.0f;
    case 1:
      return 0.0f;
    case 2:
      // The factor runs from 1 to 1000, so the magnitude peaks near 1.0e-38, below the smallest
      // normal float, about 1.18e-38.
      return (Below(2) ? 1.0f : -1.0f) * 1.0e-41f * static_cast<float>(Below(1000) + 1);  // denormals
    default: {
      // Any bit pattern that is finite: every exponent and sign.
      std::uint32_t bits = static_cast<std::uint32_t>(Next());
      float value;
      std::memcpy(&value, &bits, sizeof(value));
      // Infinity and NaN patterns become negative zero.
      return std::isfinite(value) ? value : -0.0f;
    }
  }
}

int CheckContext::Count(int full) const {
  const int scaled = static_cast<int>(std::lround(full * scale_));
  // A full count of 5 at scale 0.05 rounds to 0 and still runs once.
  return scaled < 1 ? 1 : scaled;
}

void CheckContext::Fail(const char* format, ...) {
  char text[512];
  va_list args;
  va_start(args, format);
  // Text beyond 511 characters is cut off.
  std::vsnprintf(text, sizeof(text), format, args);
  va_end(args);
  faults_.push_back(text);
}

void RunLivesInParallel(CheckContext& context, int threads, int livesPerThread,
                        const std::function<std::string(std::uint64_t seed)>& life) {
  std::vector<std::string> faults(static_cast<std::size_t>(threads));
  std::vector<std::thread> workers;
  for (int t = 0; t < threads; ++t) {
    workers.emplace_back([&, t] {
      std::string& fault = faults[static_cast<std::size_t>(t)];
      // Thread 2's life 5 gets seed 2005; seeds stay distinct up to 1000 lives per thread.
      for (int i = 0; i < livesPerThread && fault.empty(); ++i)
        fault = life(1000u * static_cast<unsigned>(t) + static_cast<unsigned>(i));
    });
  }
  for (auto& worker : workers) worker.join();
  for (int t = 0; t < threads; ++t) {
    const std::string& fault = faults[static_cast<std::size_t>(t)];
    if (!fault.empty()) context.Fail("thread %d: %s", t, fault.c_str());
  }
}
