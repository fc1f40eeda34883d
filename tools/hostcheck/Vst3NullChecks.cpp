// Null pointers into every VST3 method that takes one: streams, records the ABI passes by
// reference (a C host passes those as pointers), texts, interface ids and out pointers.
#include "tools/hostcheck/Vst3Instance.h"
#include "vst3/Vst3Abi.h"

using namespace vst3;

namespace {

// Each face's queryInterface with a null interface id and into a null out pointer.
void QueryNulls(CheckContext& context, FUnknown* face, const char* name) {
  // Starts non-null, so a face that refuses the null id but leaves the out pointer untouched fails
  // as well.
  void* out = reinterpret_cast<void*>(0x1);
  if (face->queryInterface(nullptr, &out) == kResultOk || out) context.Fail("%s answered a null interface id", name);
  // Every face has to answer FUnknown, so the null out pointer is the only reason left to refuse.
  if (face->queryInterface(kFUnknownIid.bytes, nullptr) == kResultOk)
    context.Fail("%s's queryInterface answered into a null pointer", name);
}

// Out of the sanitizer's null checks: the null records are the host's, passed on purpose.
__attribute__((no_sanitize("null"))) void NullsInto(CheckContext& context, Vst3Instance& instance) {
  // Runs twice from InterfaceCalls, first on an inactive instance and then on an active one, so it
  // must leave the instance usable.
  IComponent* component = instance.component;
  IAudioProcessor* processor = instance.processor;
  IEditController* controller = instance.controller;
  QueryNulls(context, component, "the component");
  QueryNulls(context, processor, "the processor");
  QueryNulls(context, controller, "the controller");
  QueryNulls(context, instance.midiMapping, "the MIDI map");
  if (component->getState(nullptr) == kResultOk) context.Fail("getState(null) answered kResultOk");
  if (component->setState(nullptr) == kResultOk) context.Fail("setState(null) answered kResultOk");
  // The answers of these four calls are not judged; they only have to return without touching the
  // null pointer.
  controller->getState(nullptr);
  controller->setState(nullptr);
  controller->setComponentState(nullptr);
  component->getControllerClassId(nullptr);
  // Bus 0 is asked for, so that the record and not the index is what is wrong.
  if (component->getBusInfo(kAudio, kInput, 0, NullReference<BusInfo>()) == kResultOk)
    context.Fail("getBusInfo(null) answered kResultOk");
  component->getRoutingInfo(NullReference<RoutingInfo>(), NullReference<RoutingInfo>());
  if (processor->getBusArrangement(kOutput, 0, NullReference<SpeakerArrangement>()) == kResultOk)
    context.Fail("getBusArrangement(null) answered kResultOk");
  // Announces one arrangement on each side but gives no array to read it from.
  if (processor->setBusArrangements(nullptr, 1, nullptr, 1) == kResultOk)
    context.Fail("setBusArrangements(null) answered kResultOk");
  ParameterInfo info;
  // The calls below need a real parameter id, so that the null pointer is their only bad argument;
  // without one the rest is skipped.
  if (controller->getParameterInfo(0, info) != kResultOk) return context.Fail("getParameterInfo(0) refused");
  const ParamID id = info.id;
  if (controller->getParameterInfo(0, NullReference<ParameterInfo>()) == kResultOk)
    context.Fail("getParameterInfo(null) answered kResultOk");
  if (controller->getParamStringByValue(id, 0.5, nullptr) == kResultOk)
    context.Fail("getParamStringByValue(null) answered kResultOk");
  // A proper terminated text, so in the call that uses it only the null value is at fault.
  char16 text[] = {'1', 0};
  ParamValue value = 0.0;
  if (controller->getParamValueByString(id, nullptr, value) == kResultOk)
    context.Fail("getParamValueByString(null text) answered kResultOk");
  if (controller->getParamValueByString(id, text, NullReference<ParamValue>()) == kResultOk)
    context.Fail("getParamValueByString(null value) answered kResultOk");
  if (controller->createView(nullptr)) context.Fail("createView(null) made a view");
  controller->setComponentHandler(nullptr);
  // Puts the real handler back, so the health check and the second round do not run with a null
  // one.
  controller->setComponentHandler(&instance.handler);
  if (instance.midiMapping->getMidiControllerAssignment(0, 0, 7, NullReference<ParamID>()) == kResultTrue)
    context.Fail("getMidiControllerAssignment(null) answered kResultTrue");
  // In the second round this reaches a component that is already active.
  if (processor->setupProcessing(NullReference<ProcessSetup>()) == kResultOk)
    context.Fail("setupProcessing(null) answered kResultOk");
}

void InterfaceCalls(CheckContext& context) {
  // A null context: no host application, no run loop.
  {
    // Left uninitialized by the constructor, which would have passed the host application. The
    // block ends this instance before the next one is made.
    Vst3Instance bare(context.Factory(), false);
    if (!bare.Valid()) return context.Fail("no instance with every face");
    // A missing host must not stop the plug-in: it has to initialize, and then to start and pass
    // audio in the health check below.
    if (bare.component->initialize(nullptr) != kResultOk) context.Fail("initialize(null) refused");
    bare.initialized = true;
    ExpectVst3Healthy(context, bare, "initialize(null)");
  }
  Vst3Instance instance(context.Factory());
  if (!instance.Valid() || !instance.initialized) return context.Fail("no initialized instance");
  // The constructor initializes but does not activate, so this round meets an inactive component.
  NullsInto(context, instance);
  ExpectVst3Healthy(context, instance, "null pointers while inactive");
  NullsInto(context, instance);  // and while active (the health check left it so)
  // Stops and starts the instance before sending audio, so the null calls must have harmed neither
  // the running state nor a later start.
  ExpectVst3Healthy(context, instance, "null pointers while active");
}

}  // namespace

void AddVst3NullChecks(CheckList& checks) { checks.push_back({"vst3.null.interface-calls", InterfaceCalls}); }
