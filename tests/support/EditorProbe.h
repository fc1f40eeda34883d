// What tests read from a plug-in and its open editor: a parameter's slider row, and a
// parameter's value read under the plug-in's lock (other threads may be changing it).
#pragma once

#include "controller/QuenMarzelController.h"
#include "gui/IGraphics.h"
#include "gui/VOZSliderControl.h"

// The slider row of a parameter, or null.
inline VOZSliderControl* SliderOf(IGraphics* editor, int paramIndex) {
  for (int i = 0; i < editor->NumControls(); ++i)
    if (auto* slider = dynamic_cast<VOZSliderControl*>(editor->GetControl(i)))
      if (slider->ParamIndex() == paramIndex) return slider;
  return nullptr;
}

inline double LockedValue(QuenMarzelController& plugin, int paramIndex) {
  plugin.EnterLock();
  const double value = plugin.GetParam(paramIndex)->Value();
  plugin.LeaveLock();
  return value;
}
