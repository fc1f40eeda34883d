// The host's transport state for the current block, independent of the host interface.
#pragma once

#include <cstdint>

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
