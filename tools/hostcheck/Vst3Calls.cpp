/*
 * Drives one instance through its component, processor, controller and MIDI mapping in a single
 * pass. Bus and format setup comes first, then one block while active and processing, then state
 * through a memory stream, and last the parameter, view and mapping calls. The varying arguments
 * come from the caller's Random, which therefore decides what a run can repeat.
 */
#include "tools/hostcheck/Vst3Calls.h"

#include <cstring>

#include "vst3/Vst3Abi.h"

using namespace vst3;

void CallEveryMethod(Vst3Instance& instance, Random& random) {
  IComponent* component = instance.component;
  IAudioProcessor* processor = instance.processor;
  IEditController* controller = instance.controller;
  TUID classId;
  component->getControllerClassId(classId);
  component->setIoMode(0);
  BusInfo bus;
  for (MediaType type : {kAudio, kEvent})
    for (BusDirection direction : {kInput, kOutput}) {
      component->getBusCount(type, direction);
      // Index 0 is asked for whatever getBusCount answered, so a combination without buses gets
      // these calls too.
      component->getBusInfo(type, direction, 0, bus);
      component->activateBus(type, direction, 0, 1);
    }
  SpeakerArrangement stereo = kSpeakerStereo, arrangement = 0;
  processor->setBusArrangements(&stereo, 1, &stereo, 1);
  processor->getBusArrangement(kOutput, 0, arrangement);
  processor->canProcessSampleSize(kSample64);
  processor->getLatencySamples();
  processor->getTailSamples();
  ProcessSetup setup{kRealtime, kSample32, Vst3Instance::kMaxBlock, Vst3Instance::kRate};
  processor->setupProcessing(setup);
  component->setActive(1);
  processor->setProcessing(1);
  instance.PassesThrough(64, random.Next());
  processor->setProcessing(0);
  component->setActive(0);
  vst3host::MemoryStream state;
  component->getState(&state);
  // getState leaves the position behind what it wrote; without the rewind setState would start
  // reading at the end.
  state.position = 0;
  component->setState(&state);
  state.position = 0;
  controller->setComponentState(&state);
  controller->getState(&state);
  controller->setState(&state);
  const std::int32_t count = controller->getParameterCount();
  ParameterInfo info;
  // With no parameters the bound becomes 1, so index 0 is still requested and Below never gets 0.
  controller->getParameterInfo(random.Below(count > 0 ? count : 1), info);
  // Drawn from 0 to 39 without regard to count, so the id may name no parameter.
  const ParamID id = static_cast<ParamID>(random.Below(40));
  String128 text;
  controller->getParamStringByValue(id, 0.5, text);
  char16 number[] = {'6', '4', 0};
  ParamValue value = 0.0;
  controller->getParamValueByString(id, number, value);
  controller->normalizedParamToPlain(id, 0.25);
  controller->plainParamToNormalized(id, 3.0);
  controller->setParamNormalized(id, controller->getParamNormalized(id));
  controller->setComponentHandler(&instance.handler);
  // The view is released without ever being attached to a window; a null view is accepted.
  if (IPlugView* view = controller->createView(kViewTypeEditor)) view->release();
  ParamID mapped = 0;
  instance.midiMapping->getMidiControllerAssignment(0, 0, static_cast<CtrlNumber>(random.Below(128)), mapped);
}
