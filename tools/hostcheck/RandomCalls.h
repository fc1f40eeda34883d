// Three host threads making random calls into one instance, as a busy host does: an audio
// thread (events and process calls), an automation thread (parameter values and texts) and a
// state thread (chunks, names, capability questions). The editor stays on the caller's thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

#include "tools/hostcheck/CheckHost.h"

class RandomCalls {
 public:
  RandomCalls(CheckHost& host, std::uint64_t seed);
  ~RandomCalls();  // stops and joins the threads
  void Stop();
  long Calls() const { return calls_.load(); }
  long BadBlocks() const { return badBlocks_.load(); }  // blocks that did not pass through

 private:
  void Audio(std::uint64_t seed);
  void Automation(std::uint64_t seed);
  void State(std::uint64_t seed);

  CheckHost& host_;
  std::atomic<bool> stop_{false};
  std::atomic<long> calls_{0};
  std::atomic<long> badBlocks_{0};
  std::vector<std::thread> threads_;
};
