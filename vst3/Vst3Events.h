// MIDI short messages between the seam and the format's events. In: note on, note off, poly
// pressure, and any legacy MIDI event a host puts on the input bus. Out: notes as note events,
// poly pressure as its event, and the rest (CC, channel pressure, pitch bend, program change)
// as LegacyMIDICCOutEvent, which hosts turn back into those messages. Allocation-free: both run
// on the audio thread.
#pragma once

#include "seam/ControllerSeam.h"
#include "vst3/Vst3Abi.h"

namespace vst3events {

// False for events that carry no MIDI short message (data, note expressions, chords, ...).
bool ToMidi(const vst3::Event& event, SeamMidiEvent* midi);
// False for messages the format's events cannot carry (system messages).
bool FromMidi(const SeamMidiEvent& midi, vst3::Event* event);

}  // namespace vst3events
