// effGetParameterProperties: how a host should show each parameter.
#include <cmath>
#include <cstring>

#include "core/TextCopy.h"
#include "vst/IEffectVST.h"

namespace {

// The number of values a stepped parameter takes from its minimum to its maximum.
int PositionCount(const IEffectParam& param) {
  if (param.Step() <= 0.0) return 0;
  return static_cast<int>(std::lround((param.Maximum() - param.Minimum()) / param.Step())) + 1;
}

// Two-position lists (OFF/ON) are switches to the user as much as a switch parameter is.
bool ShowsAsSwitch(const IEffectParam& param) {
  return param.Kind() == kParamBool || (param.Kind() == kParamEnum && PositionCount(param) == 2);
}

}  // namespace

VstIntPtr IEffectVST::GetParameterProperties(VstInt32 index, VstParameterProperties* properties) {
  // Only the parameters the host sees (numParams); the records after them are the editor's.
  const IEffectParam* param = index >= 0 && index < FirstRunParamCount() ? GetParam(index) : nullptr;
  if (!properties || !param) return 0;
  std::memset(properties, 0, sizeof *properties);
  if (param->Kind() == kParamNone) return 1;  // a spacer: nothing to show
  CopyText(properties->label, param->Name());
  // The short label only when the whole name fits: a cut name could read as another word.
  if (std::strlen(param->Name()) < sizeof properties->shortLabel) CopyText(properties->shortLabel, param->Name());
  // Never kVstParameterUsesIntegerMinMax or kVstParameterUsesIntStep: some hosts then pass plain
  // values in minInteger..maxInteger to setParameter, where this plug-in takes 0..1.
  if (ShowsAsSwitch(*param)) {
    properties->flags = kVstParameterIsSwitch;
  } else if (param->Kind() != kParamDouble && PositionCount(*param) > 1) {
    const float step = 1.0f / static_cast<float>(PositionCount(*param) - 1);
    properties->flags = kVstParameterUsesFloatStep;
    properties->stepFloat = step;
    properties->smallStepFloat = step;
    properties->largeStepFloat = step;
  }
  return 1;
}
