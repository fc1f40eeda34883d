// Messages and transport state exchanged with the host, independent of the host interface.
#pragma once

#include <cstdint>

#include "core/IHostKind.h"

struct IMidiMessage {
  std::int32_t offset = 0;  // sample frame within the current block
  std::uint8_t status = 0;
  std::uint8_t data1 = 0;
  std::uint8_t data2 = 0;
};

struct ISysExMessage {
  std::int32_t offset = 0;
  std::int32_t size = 0;
  const std::uint8_t* data = nullptr;  // not owned; valid only during the call that hands it over
};

struct IHostTime {
  double tempo = 0.0;              // beats per minute
  double samplePosition = 0.0;     // block start, in samples
  double quarterNotePosition = 0.0;
  double lastBarStart = 0.0;       // in quarter notes
  double loopStart = 0.0;          // in quarter notes
  double loopEnd = 0.0;            // in quarter notes
  std::int32_t numerator = 0;
  std::int32_t denominator = 0;
  bool transportRunning = false;
  bool loopEnabled = false;
};

// Why OnParameterChanged is called. The core itself never reports kChangeFromTransmit: a
// plug-in that sends its whole state again (the device controller's TransmitState) does.
enum IParamChangeSource : int {
  kChangeFromHost = 0,
  kChangeFromRestore = 1,
  kChangeFromEditor = 2,
  kChangeFromTransmit = 3,
};

