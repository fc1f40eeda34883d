// Times two ways of doing the same work alternately in one benchmark loop, and reports both
// per-run times and their ratio (first / second) as counters.
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>

template <typename First, typename Second>
void RunSideBySide(benchmark::State& state, const char* firstName, const char* secondName,
                   First first, Second second, double unitsPerRun = 1.0) {
  using Clock = std::chrono::steady_clock;
  double firstNs = 0, secondNs = 0;
  int64_t runs = 0;
  for (auto _ : state) {
    auto start = Clock::now();
    first();
    benchmark::ClobberMemory();
    auto middle = Clock::now();
    second();
    benchmark::ClobberMemory();
    auto end = Clock::now();
    firstNs += std::chrono::duration<double, std::nano>(middle - start).count();
    secondNs += std::chrono::duration<double, std::nano>(end - middle).count();
    ++runs;
  }
  state.counters[firstName] = firstNs / double(runs) / unitsPerRun;
  state.counters[secondName] = secondNs / double(runs) / unitsPerRun;
  state.counters["ratio"] = firstNs / secondNs;
}
