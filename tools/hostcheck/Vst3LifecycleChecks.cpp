// The VST3 instance's life out of order: every call before initialize and after terminate,
// each step twice, processing before activation, terminate while active; and many lives, on
// several threads at once.
#include <string>

#include "tools/hostcheck/CheckList.h"
#include "tools/hostcheck/Vst3Calls.h"
#include "tools/hostcheck/Vst3Instance.h"
#include "vst3/Vst3Abi.h"

using namespace vst3;

namespace {

// Without a controller (before initialize, after terminate) nothing that needs one answers
// kResultOk, and no state, parameter or view comes out.
void ExpectNothingWithoutController(CheckContext& context, Vst3Instance& instance, const char* when) {
  ProcessSetup setup{kRealtime, kSample32, Vst3Instance::kMaxBlock, Vst3Instance::kRate};
  // Faces exist without a controller, so these calls reach the plug-in; what is tested is that it
  // refuses them.
  if (instance.processor->setupProcessing(setup) == kResultOk)
    context.Fail("%s: setupProcessing answered kResultOk", when);
  if (instance.component->setActive(1) == kResultOk) context.Fail("%s: setActive answered kResultOk", when);
  // Takes back an activation that was wrongly accepted, so the calls below do not run on an active
  // component.
  instance.component->setActive(0);
  vst3host::MemoryStream state;
  // Either sign is a fault: an answer of kResultOk, or bytes in the stream despite a refusal.
  if (instance.component->getState(&state) == kResultOk || !state.data.empty())
    context.Fail("%s: getState wrote a state", when);
  ParameterInfo info;
  if (instance.controller->getParameterInfo(0, info) == kResultOk) context.Fail("%s: getParameterInfo answered", when);
  if (IPlugView* view = instance.controller->createView(kViewTypeEditor)) {
    context.Fail("%s: createView made a view", when);
    // A view made against expectation belongs to the caller and is released here.
    view->release();
  }
}

void BeforeInitialize(CheckContext& context) {
  // With false the constructor fetches the faces but leaves initialize and the handler to this
  // check.
  Vst3Instance instance(context.Factory(), false);
  if (!instance.Valid()) return context.Fail("no instance with every face");
  Random random(context.Seed());
  CallEveryMethod(instance, random);
  ExpectNothingWithoutController(context, instance, "before initialize");
  // The early calls must not have spoiled the instance: a normal initialize has to work after
  // them, and the steps that follow are those the constructor would have taken.
  if (instance.component->initialize(&instance.application) != kResultOk)
    return context.Fail("initialize refused after the early calls");
  instance.initialized = true;
  instance.controller->setComponentHandler(&instance.handler);
  ExpectVst3Healthy(context, instance, "every call before initialize");
}

void AfterTerminate(CheckContext& context) {
  Vst3Instance instance(context.Factory());
  if (!instance.Valid() || !instance.initialized) return context.Fail("no initialized instance");
  // Gives terminate an instance that has really run. A failure here is reported, but the check
  // goes on.
  if (!instance.Start() || !instance.PassesThrough(128, context.Seed()))
    context.Fail("a fresh instance does not process");
  // There is no Stop before this, so the component is terminated while still active and
  // processing.
  instance.component->terminate();
  Random random(context.Seed());
  CallEveryMethod(instance, random);
  ExpectNothingWithoutController(context, instance, "after terminate");
  // A host that starts the same instance again.
  if (instance.component->initialize(&instance.application) != kResultOk)
    return context.Fail("initialize after terminate refused");
  // Set again because the instance starts a new life, as the constructor does after its own
  // initialize.
  instance.controller->setComponentHandler(&instance.handler);
  ExpectVst3Healthy(context, instance, "every call after terminate, then initialize again");
}

// Walks one instance through its states, doing each step twice or too early, with a block of audio
// between them to show that it still passes sound. Its destructor adds another setActive(0) and
// terminate at the end, after the two terminate calls below.
void Twice(CheckContext& context) {
  Vst3Instance instance(context.Factory());
  if (!instance.Valid() || !instance.initialized) return context.Fail("no initialized instance");
  IComponent* component = instance.component;
  IAudioProcessor* processor = instance.processor;
  if (component->initialize(&instance.application) != kResultOk) context.Fail("a second initialize refused");
  // Processing asked for before activation: the audio still passes.
  if (processor->setProcessing(1) == kResultOk) processor->setProcessing(0);
  // No setupProcessing has been made yet either, so the plug-in has to cope with 64 frames without
  // knowing a rate or a block size.
  if (!instance.PassesThrough(64, context.Seed())) context.Fail("process before activation did not pass audio through");
  component->setActive(0);  // deactivated without activation
  ProcessSetup setup{kRealtime, kSample32, Vst3Instance::kMaxBlock, Vst3Instance::kRate};
  processor->setupProcessing(setup);
  processor->setupProcessing(setup);
  // Both calls must answer kResultOk: activating an active component counts as success, not as an
  // error.
  if (component->setActive(1) != kResultOk || component->setActive(1) != kResultOk)
    context.Fail("setActive(true) refused");
  processor->setProcessing(1);
  processor->setProcessing(1);
  // Each block has a seed of its own, so audio kept from an earlier block would not match this
  // one.
  if (!instance.PassesThrough(256, context.Seed() + 1))
    context.Fail("a block after double activation did not pass through");
  processor->setProcessing(0);
  processor->setProcessing(0);
  component->setActive(0);
  if (!instance.PassesThrough(64, context.Seed() + 2))
    context.Fail("process after deactivation did not pass audio through");
  component->setActive(0);
  ExpectVst3Healthy(context, instance, "each step twice");
  // Terminated while active and processing, then once more.
  if (!instance.Start()) context.Fail("the instance did not start again");
  component->terminate();
  component->terminate();
  // The answer is ignored, since a terminated plug-in need not pass audio; the call only has to
  // return.
  instance.PassesThrough(64, context.Seed() + 3);
  // And released while active: the instance's destructor takes it down.
  Vst3Instance active(context.Factory());
  if (!active.Valid() || !active.Start()) return context.Fail("a second instance did not start");
  // The faces are null after this, so the destructor sends neither setActive(0) nor terminate, and
  // the plug-in has to clean up on its last release.
  active.ReleaseWithoutStopping();
}

// One full life: created, initialized, started, a block, stopped, terminated, released.
std::string OneLife(IPluginFactory* factory, std::uint64_t seed) {
  // Faults come back as text, empty for a good life, so the same function serves ManyLives and the
  // parallel check. On every return path the destructor terminates and releases the instance.
  Vst3Instance instance(factory);
  if (!instance.Valid() || !instance.initialized) return "no initialized instance";
  if (!instance.Start()) return "the instance did not start";
  if (!instance.PassesThrough(256, seed)) return "a fresh instance does not pass audio through";
  instance.Stop();
  return std::string();
}

void ManyLives(CheckContext& context) {
  const int lives = context.Count(100);
  for (int i = 0; i < lives; ++i) {
    // Life i runs with seed + i, so with a seed of 1000 life 3 uses 1003 and can be repeated alone
    // with that number. The first fault ends the loop.
    const std::string fault = OneLife(context.Factory(), context.Seed() + static_cast<std::uint64_t>(i));
    if (!fault.empty()) return context.Fail("life %d: %s", i, fault.c_str());
  }
}

// The lives share one factory, so it is asked for instances from several threads at once, while
// each life keeps its instance to itself. The lambda holds context by reference and must not be
// called after this function has returned.
void ParallelInstances(CheckContext& context) {
  RunLivesInParallel(context, 4, context.Count(25),
                     [&](std::uint64_t seed) { return OneLife(context.Factory(), seed); });
}

}  // namespace

void AddVst3LifecycleChecks(CheckList& checks) {
  checks.push_back({"vst3.lifecycle.before-initialize", BeforeInitialize});
  checks.push_back({"vst3.lifecycle.after-terminate", AfterTerminate});
  checks.push_back({"vst3.lifecycle.each-step-twice", Twice});
  checks.push_back({"vst3.lifecycle.many-lives", ManyLives});
  checks.push_back({"vst3.lifecycle.parallel-instances", ParallelInstances, true});
}
