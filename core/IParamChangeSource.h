// The reason a parameter changed, handed to IEffectBase::OnParameterChanged.
#pragma once

// Why OnParameterChanged is called. The core itself never reports kChangeFromTransmit: a
// plug-in that sends its whole state again (the device controller's TransmitState) does.
enum IParamChangeSource : int {
  kChangeFromHost = 0,
  kChangeFromRestore = 1,
  kChangeFromEditor = 2,
  kChangeFromTransmit = 3,
};

