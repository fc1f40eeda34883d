// hostcheck: loads a VST 2.4 module through its entry, or a VST3 module (or its bundle folder)
// through its factory, as a host does, and runs a battery of hostile-host checks on it in one
// process. Prints one line per failing check, then "N passed, N failed"; exits non-zero on any
// failure.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "tools/host/ModuleLoader.h"
#include "tools/hostcheck/CallCounter.h"
#include "tools/hostcheck/CheckList.h"
#include "tools/hostcheck/Soak.h"
#include "tools/hostcheck/Vst3ModulePath.h"
#include "tools/vst3host/Vst3HostModule.h"

namespace {
// Turns a command line into one run: main reads the options, registers the checks for the
// plug-in's format, loads the module and hands everything to RunChecks, whose result becomes the
// exit code. The format is judged from the path before anything is loaded, so listing needs no
// working module. RunChecks narrows the list by name prefix, then by the thread rule, then by the
// caller's whySkip. The exit code is 1 for a failed check, soak or load, and 2 for bad usage or
// when no check matches.
void PrintUsage(std::FILE* out) {
  std::fprintf(out,
               "usage: hostcheck [options] PLUGIN [CHECK...]\n"
               "  PLUGIN           a VST2 module, or a VST3 module or bundle folder (.vst3)\n"
               "  CHECK            run only checks whose name starts with this (e.g. state, process.null)\n"
               "  --quick          a fifth of the repeat counts (for slow emulated runs)\n"
               "  --scale X        repeat counts times X (default 1)\n"
               "  --seed N         seed of the random inputs (default 1)\n"
               "  --list           print the check names of PLUGIN's format (VST2 without one) and exit\n"
               "  -v               name each check on stderr as it starts, with its time\n"
               "  --one-thread     skip the checks that call from several threads at once; also on\n"
               "                   when QMC_I386_EMULATED is set (32-bit Wine in the user-mode\n"
               "                   emulator, which cannot run Wine's threads side by side)\n"
               "  --soak SECONDS   instead of the checks: three threads make random host calls with\n"
               "                   the editor open while memory and object counts are sampled (VST2)\n");
}

bool Selected(const std::string& name, const std::vector<std::string>& prefixes) {
  if (prefixes.empty()) return true;
  for (const std::string& prefix : prefixes) {
    // Matches at the start only: "vst3.state" picks "vst3.state.round-trip", but "state" does not.
    // A name shorter than the prefix compares unequal.
    if (name.compare(0, prefix.size(), prefix) == 0) return true;
  }
  return false;
}

// Runs the selected checks and prints their outcome; the exit code of the run. whySkip names
// why a check cannot run here (empty: it runs).
int RunChecks(const CheckList& checks, CheckContext& context, const std::vector<std::string>& prefixes, bool oneThread,
              bool verbose, const std::function<std::string(const Check&)>& whySkip) {
  int passed = 0, failed = 0, skipped = 0, run = 0;
  for (const Check& check : checks) {
    if (!Selected(check.name, prefixes)) continue;
    // Counted before the skips, so a run whose matches were all skipped still ends with 0 and not
    // with "no check matches".
    ++run;
    if (check.concurrent && oneThread) {
      std::printf("SKIP %s: calls from several threads at once (--one-thread)\n", check.name.c_str());
      ++skipped;
      continue;
    }
    const std::string why = whySkip(check);
    if (!why.empty()) {
      std::printf("SKIP %s: %s\n", check.name.c_str(), why.c_str());
      ++skipped;
      continue;
    }
    if (verbose) std::fprintf(stderr, "hostcheck: %s ...", check.name.c_str());
    const auto start = std::chrono::steady_clock::now();
    // One context serves all checks, so faults left from the last one would otherwise be charged
    // to this one.
    context.ClearFaults();
    check.run(context);
    const auto& faults = context.Faults();
    if (verbose) {
      const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      std::fprintf(stderr, " %.2f s\n", seconds);
    }
    if (faults.empty()) {
      ++passed;
    } else {
      ++failed;
      std::printf("FAIL %s: %s", check.name.c_str(), faults.front().c_str());
      if (faults.size() > 1) std::printf(" (and %zu more)", faults.size() - 1);
      std::printf("\n");
      if (verbose) {
        // Starts at the second fault, as the FAIL line already holds the first, and stops at 20 in
        // all: of 25 faults, the line says "and 24 more" and 19 follow here.
        for (std::size_t i = 1; i < faults.size() && i < 20; ++i) std::fprintf(stderr, "  %s\n", faults[i].c_str());
      }
    }
    // The checks share this process, so output still buffered would be lost if a later one crashed
    // it.
    std::fflush(stdout);
  }
  // A mistyped prefix must not look like a clean pass.
  if (run == 0) {
    std::fprintf(stderr, "hostcheck: no check matches\n");
    return 2;
  }
  if (skipped > 0) {
    std::printf("%d passed, %d failed, %d skipped\n", passed, failed, skipped);
  } else {
    std::printf("%d passed, %d failed\n", passed, failed);
  }
  return failed == 0 ? 0 : 1;
}
}  // namespace

int main(int argc, char** argv) {
  double scale = 1.0;
  std::uint64_t seed = 1;
  bool list = false, verbose = false;
  // 32-bit Wine in the user-mode emulator mixes up its threads' state as soon as two of them
  // run side by side, so there the battery keeps to one thread (the test scripts set this).
  bool oneThread = std::getenv("QMC_I386_EMULATED") != nullptr;
  int soakSeconds = 0;
  std::string pluginPath;
  std::vector<std::string> prefixes;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      PrintUsage(stdout);
      return 0;
    } else if (arg == "--one-thread") {
      oneThread = true;
    } else if (arg == "--quick") {
      // --quick and --scale set the same number, so the later one on the command line wins.
      scale = 0.2;
    } else if (arg == "--scale" && i + 1 < argc) {
      // strtod gives 0 for text that is no number, which the scale test below refuses. As the last
      // argument, an option that needs a value fails its i + 1 test and ends up as an unknown
      // option.
      scale = std::strtod(argv[++i], nullptr);
    } else if (arg == "--seed" && i + 1 < argc) {
      seed = std::strtoull(argv[++i], nullptr, 10);
    } else if (arg == "--soak" && i + 1 < argc) {
      soakSeconds = std::atoi(argv[++i]);
    } else if (arg == "--list") {
      list = true;
    } else if (arg == "-v") {
      verbose = true;
    } else if (arg.rfind("-", 0) == 0) {
      std::fprintf(stderr, "hostcheck: unknown option '%s'\n", arg.c_str());
      PrintUsage(stderr);
      return 2;
    } else if (pluginPath.empty()) {
      // The first plain argument is the plug-in and each later one a check prefix, so options may
      // stand anywhere between them.
      pluginPath = arg;
    } else {
      prefixes.push_back(arg);
    }
  }

  // Without a path this is false, which is why a bare --list prints the VST2 names.
  const bool vst3 = !pluginPath.empty() && IsVst3Path(pluginPath);
  CheckList checks;
  if (vst3) {
    AddVst3FactoryChecks(checks);
    AddVst3LifecycleChecks(checks);
    AddVst3NullChecks(checks);
    AddVst3ValueChecks(checks);
    AddVst3StateChecks(checks);
    AddVst3ProcessChecks(checks);
    AddVst3ThreadChecks(checks);
  } else {
    AddLifecycleChecks(checks);
    AddOpcodeChecks(checks);
    AddParameterChecks(checks);
    AddTextChecks(checks);
    AddStateChecks(checks);
    AddProcessChecks(checks);
    AddEventChecks(checks);
    AddAudioPathChecks(checks);
    AddThreadChecks(checks);
    AddDeliveryChecks(checks);
  }
  // Comes before the path test, since listing is allowed without a plug-in.
  if (list) {
    for (const Check& check : checks) std::printf("%s\n", check.name.c_str());
    return 0;
  }
  // Written as a negation so that NaN, which strtod can return for "nan", is refused along with
  // zero and negative scales.
  if (pluginPath.empty() || !(scale > 0.0)) {
    PrintUsage(stderr);
    return 2;
  }

  std::string error;
  if (vst3) {
    if (soakSeconds > 0) {
      std::fprintf(stderr, "hostcheck: --soak runs on VST2 modules only\n");
      return 2;
    }
    // Declared before the context that uses its factory, so it is also destroyed after it.
    vst3host::Vst3Module module;
    if (!module.Load(Vst3ModulePath(pluginPath), &error)) {
      std::fprintf(stderr, "hostcheck: %s\n", error.c_str());
      return 1;
    }
    CheckContext context(module.Factory(), scale, seed);
    // An empty reason means "run it", so nothing but the prefixes and the thread rule holds back a
    // VST3 check.
    return RunChecks(checks, context, prefixes, oneThread, verbose, [](const Check&) { return std::string(); });
  }
  PluginModule module;
  if (!module.Load(pluginPath, &error)) {
    std::fprintf(stderr, "hostcheck: %s\n", error.c_str());
    return 1;
  }
  // A soak replaces the checks, so the list built above goes unused here.
  if (soakSeconds > 0) return RunSoak(module.Entry(), soakSeconds, seed) ? 0 : 1;

  std::string whyNotCounted;
  // A failure here does not end the run: only the checks named "audio." are skipped, each printing
  // this reason.
  const bool countable = CallCounter::Prepare(module.Handle(), &whyNotCounted);
  CheckContext context(module.Entry(), scale, seed);
  return RunChecks(checks, context, prefixes, oneThread, verbose, [&](const Check& check) {
    return check.name.rfind("audio.", 0) == 0 && !countable ? whyNotCounted : std::string();
  });
}
