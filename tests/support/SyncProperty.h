// The two-way sync property, shared by its test and its long run: random interleavings of host
// changes (also from the host's audio thread while the editor holds the plug-in lock), editor
// drags, restores, "Transmit Controller State", suspend and resume, channel changes, the unit's
// knob moves and echoes, driven through the real plug-in in a UnitHost. Once everything has
// settled, the unit's state, the plug-in's state and what the host was last told are the same.
#pragma once

#include <cstdint>
#include <string>

#include "support/UnitHost.h"

struct SyncRun {
  UnitHost::Outside outside = UnitHost::Outside::kTaken;
  bool echoes = false;
  int steps = 60;
};

// Runs one seed; empty when the property holds, else what differed. With trace, the steps
// taken are written to it as well.
std::string RunSyncSeed(const SyncRun& run, std::uint32_t seed, std::string* trace = nullptr);
