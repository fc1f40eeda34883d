// The battery's checks: each one a name, what it covers and a function that reports every
// fault it finds. A check passes when it reports none; a crash ends the whole run.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tools/host/ModuleLoader.h"

namespace vst3 {
class IPluginFactory;
}

// A small deterministic generator, so a failing run can be repeated with the same seed.
class Random {
 public:
  explicit Random(std::uint64_t seed) : state_(seed ? seed : 0x9E3779B97F4A7C15ull) {}
  std::uint64_t Next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 7;
    state_ ^= state_ << 17;
    return state_;
  }
  int Below(int limit) { return limit <= 0 ? 0 : static_cast<int>(Next() % static_cast<std::uint64_t>(limit)); }
  float Unit() { return static_cast<float>(Next() >> 40) / static_cast<float>(1 << 24); }
  // Any finite float, denormals and extremes included.
  float FiniteFloat();

 private:
  std::uint64_t state_;
};

// What every check is given.
class CheckContext {
 public:
  CheckContext(PluginEntryProc entry, double scale, std::uint64_t seed) : entry_(entry), scale_(scale), seed_(seed) {}
  // A VST3 module's checks are given its factory instead.
  CheckContext(vst3::IPluginFactory* factory, double scale, std::uint64_t seed)
      : factory_(factory), scale_(scale), seed_(seed) {}
  PluginEntryProc Entry() const { return entry_; }
  vst3::IPluginFactory* Factory() const { return factory_; }
  // A repeat count scaled for the run (--quick, --scale), never below 1.
  int Count(int full) const;
  std::uint64_t Seed() const { return seed_; }

  // Records a fault of the running check (printf-style).
  void Fail(const char* format, ...)
#if defined(__MINGW32__)
      __attribute__((format(gnu_printf, 2, 3)))  // mingw's C++ runtime formats like glibc
#elif defined(__GNUC__)
      __attribute__((format(printf, 2, 3)))
#endif
      ;
  const std::vector<std::string>& Faults() const { return faults_; }
  void ClearFaults() { faults_.clear(); }

 private:
  PluginEntryProc entry_ = nullptr;
  vst3::IPluginFactory* factory_ = nullptr;
  double scale_;
  std::uint64_t seed_;
  std::vector<std::string> faults_;
};

// Lives of instances on several threads at once, as hosts that load projects in parallel make
// them: each thread runs livesPerThread lives, stopping at its first fault; every thread's
// fault fails the check. life(seed) answers a fault or empty.
void RunLivesInParallel(CheckContext& context, int threads, int livesPerThread,
                        const std::function<std::string(std::uint64_t seed)>& life);

struct Check {
  std::string name;  // group.name, e.g. "state.round-trip"
  std::function<void(CheckContext&)> run;
  bool concurrent = false;  // calls the plug-in from several threads at once
};
using CheckList = std::vector<Check>;

// Each group of checks lives in its own file and adds itself here.
void AddLifecycleChecks(CheckList& checks);
void AddOpcodeChecks(CheckList& checks);
void AddParameterChecks(CheckList& checks);
void AddTextChecks(CheckList& checks);
void AddStateChecks(CheckList& checks);
void AddProcessChecks(CheckList& checks);
void AddEventChecks(CheckList& checks);
void AddAudioPathChecks(CheckList& checks);
void AddThreadChecks(CheckList& checks);
void AddDeliveryChecks(CheckList& checks);
// The VST3 module's checks (names vst3.*).
void AddVst3FactoryChecks(CheckList& checks);
void AddVst3LifecycleChecks(CheckList& checks);
void AddVst3NullChecks(CheckList& checks);
void AddVst3ValueChecks(CheckList& checks);
void AddVst3StateChecks(CheckList& checks);
void AddVst3ProcessChecks(CheckList& checks);
void AddVst3ThreadChecks(CheckList& checks);
