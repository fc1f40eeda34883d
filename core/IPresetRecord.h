// One preset slot: whether it holds a state, its name and the state record itself.
#pragma once

#include "core/IStateChunk.h"

struct IPresetRecord {
  static constexpr int kNameSize = 256;

  bool initialised = false;
  char name[kNameSize] = {};
  IStateChunk state{IStateChunk::kStateGranularity};
};
