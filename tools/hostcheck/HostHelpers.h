// Small pieces the checks share: audio buffers sized from the effect record, and a health
// test that tells whether an instance still works after a hostile call.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/hostcheck/CheckHost.h"
#include "tools/hostcheck/CheckList.h"

// Input and output buffers for one effect record, with the pointer arrays a host passes.
template <typename Sample>
struct AudioBuffers {
  AudioBuffers(const AEffect* effect, int frames) { Resize(effect, frames); }
  void Resize(const AEffect* effect, int frames);
  void FillInputs(Random& random);
  // True when every output channel that has an input holds that input bit for bit.
  bool OutputsEqualInputs(int frames) const;
  std::vector<std::vector<Sample>> in, out;
  std::vector<Sample*> inPointers, outPointers;
};

// The record fields a host reads once and relies on afterwards.
struct RecordShape {
  explicit RecordShape(const AEffect* effect);
  bool operator==(const RecordShape& other) const;
  VstInt32 magic, numParams, numInputs, numOutputs, uniqueID, version;
};

// Fails the check (naming `after`) unless every parameter reads back finite within 0..1 and a
// block passes through unchanged.
void ExpectHealthy(CheckContext& context, CheckHost& host, const char* after);
