// The parameters a VST3 host sees, in getParameterInfo's order:
//   1. the unit's controls: every id of the seam but the spacers, in id order, the VST3
//      parameter ID being the seam's id (the VST2 index), so saved automation stays valid;
//   2. the MIDI map: for every channel 0..15 and every CC number the unit sends, one hidden
//      parameter that the host's IMidiMapping turns that controller into. The binding never
//      keeps its value: each point it receives is handed back to the seam as the incoming CC
//      message it was (Follow the Unit sees the unit's own message, never an automation).
// Fixed once built; read from any thread.
#pragma once

#include <string>
#include <vector>

#include "seam/ControllerSeam.h"
#include "vst3/Vst3Abi.h"

class Vst3ParameterList {
 public:
  static constexpr int kChannels = 16;
  // The map's IDs: kMidiMapBase + channel * 128 + CC number, well above the controls' 0..32.
  static constexpr vst3::ParamID kMidiMapBase = 0x10000;

  explicit Vst3ParameterList(const ControllerSeam& seam);

  int Count() const { return static_cast<int>(controls_.size() + ccNumbers_.size() * kChannels); }
  // False for an index out of range.
  bool Describe(const ControllerSeam& seam, int index, vst3::ParameterInfo* info) const;
  // A control's id 0..32 (not a spacer), or -1.
  int ControlId(vst3::ParamID id) const;
  // For a MIDI map ID: true, with its channel and CC number.
  bool MidiMapTarget(vst3::ParamID id, int* channel, int* ccNumber) const;
  // The map ID of a CC number the unit sends, on a channel; false for the others.
  bool MidiMapId(int channel, int ccNumber, vst3::ParamID* id) const;

 private:
  bool IsUnitCc(int ccNumber) const;

  std::vector<int> controls_;   // seam ids, ascending
  std::vector<int> ccNumbers_;  // the unit's CC numbers, ascending, each once
  bool isControl_[ControllerSeam::kParameterCount] = {};
};
