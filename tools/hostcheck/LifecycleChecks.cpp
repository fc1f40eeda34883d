// Instances made and closed many times, on several threads at once, and the editor opened and
// closed while other threads process and read parameters.
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "tools/hostcheck/HostHelpers.h"
#include "tools/hostcheck/HostWindow.h"

namespace {

// One full life of an instance: entry, open, a block, close. Returns a fault or empty.
std::string OneLife(PluginEntryProc entry, std::uint64_t seed) {
  CheckHost host(entry);
  if (!host.Valid()) return "the entry returned no effect record";
  if (host.Effect()->numParams <= 0 || host.Effect()->object == nullptr) return "the effect record is incomplete";
  host.Open();
  // Runs while the instance is open, because Close below ends it; a different seed per life
  // changes the audio that is compared.
  if (!host.PassesThrough(512, seed)) return "a fresh instance does not pass audio through";
  host.Close();
  if (host.HostCallsAfterClose() != 0) return "the plug-in called the host after effClose";
  return std::string();
}

void OpenClose(CheckContext& context) {
  const int lives = context.Count(100);
  for (int i = 0; i < lives; ++i) {
    // Life i adds i to the base seed, so a failure at life 3 can be repeated with Seed() + 3. The
    // first faulty life ends the check.
    const std::string fault = OneLife(context.Entry(), context.Seed() + static_cast<std::uint64_t>(i));
    if (!fault.empty()) {
      context.Fail("life %d: %s", i, fault.c_str());
      return;
    }
  }
}

// Runs the same OneLife as OpenClose, so a fault seen here but not there points at state the
// instances share within the process.
void ParallelInstances(CheckContext& context) {
  RunLivesInParallel(context, 4, context.Count(25), [&](std::uint64_t seed) { return OneLife(context.Entry(), seed); });
}

// The editor comes and goes on this thread while one thread processes and automates and
// another reads parameters and their texts.
void EditorUnderLoad(CheckContext& context) {
  CheckHost host(context.Entry());
  if (!host.Valid()) return context.Fail("the entry returned no effect record");
  host.Open();
  AEffect* effect = host.Effect();
  std::atomic<bool> stop{false};
  // The worker threads only count faults in these atomics; the totals are reported from this
  // thread after both have joined.
  std::atomic<long> badBlocks{0}, badReads{0};

  std::thread audio([&] {
    AudioBuffers<float> buffers(effect, 256);
    Random random(context.Seed());
    for (int block = 0; !stop; ++block) {
      buffers.FillInputs(random);
      effect->processReplacing(effect, buffers.inPointers.data(), buffers.outPointers.data(), 256);
      // The comparison is bit for bit, so no parameter value set by an earlier round may alter the
      // audio, and neither may the editor opening or closing.
      if (!buffers.OutputsEqualInputs(256)) ++badBlocks;
      effect->setParameter(effect, random.Below(effect->numParams), random.Unit());
    }
  });
  std::thread reader([&] {
    Random random(context.Seed() + 7);
    char text[256];
    while (!stop) {
      const int index = random.Below(effect->numParams);
      const float value = effect->getParameter(effect, index);
      // Written as a negated range test so that NaN counts as bad: both comparisons are false for
      // NaN, whereas value < 0 || value > 1 would let it through.
      if (!(value >= 0.0f && value <= 1.0f)) ++badReads;
      for (VstInt32 opcode : {effGetParamName, effGetParamLabel, effGetParamDisplay}) {
        text[0] = '\0';
        effect->dispatcher(effect, opcode, index, 0, text, 0.0f);
      }
    }
  });

  HostWindow window;
  const int rounds = context.Count(50);
  int opened = 0;
  for (int i = 0; i < rounds; ++i) {
    // A refused open is counted and reported after the joins. Returning from here would destroy
    // threads that are still joinable, which ends the process through std::terminate.
    if (host.Dispatch(effEditOpen, 0, 0, window.Handle()) == 1) ++opened;
    // Three turns of about 8 ms keep the editor open for roughly 24 ms per round, time for its
    // timers to fire while the other threads work.
    for (int idle = 0; idle < 3; ++idle) {
      host.Dispatch(effEditIdle);
      HostWindow::Idle(8);
    }
    host.Dispatch(effEditClose);
    HostWindow::Idle(0);
  }
  // Both threads use host's effect and these locals by reference, so they must be joined before
  // the function leaves its scope.
  stop = true;
  audio.join();
  reader.join();
  if (opened != rounds) context.Fail("the editor opened %d of %d times", opened, rounds);
  if (badBlocks) context.Fail("%ld blocks did not pass through unchanged while the editor came and went", badBlocks.load());
  if (badReads) context.Fail("%ld parameter reads were outside 0..1", badReads.load());
  // Comes after the joins, so its reads and its block run without competing calls, on whatever
  // random parameter values the audio thread left.
  ExpectHealthy(context, host, "editor cycles under load");
}

}  // namespace

void AddLifecycleChecks(CheckList& checks) {
  checks.push_back({"lifecycle.open-close", OpenClose});
  checks.push_back({"lifecycle.parallel-instances", ParallelInstances, true});
  checks.push_back({"lifecycle.editor-under-load", EditorUnderLoad, true});
}
