// What the layer's MIDI output and input share: the ALSA sequencer's ports of other clients and
// the name form of WinMM's caps records.
#pragma once

#include <alsa/asoundlib.h>

#include <string>
#include <vector>

#include <windows.h>

namespace qmc_midi {

struct SequencerPort {
  std::string name;  // "client:port"
  int client = 0;
  int port = 0;
};

// A sequencer handle in this mode (SND_SEQ_OPEN_OUTPUT, _INPUT or _DUPLEX); null when the
// machine has no sequencer device: then no ALSA call is made at all. A test's stand-in
// (QmcLayerStandInForSequencer) makes it absent, or present with no ports: never opened.
void SetSequencerStandIn(int standIn);
int SequencerStandIn();
snd_seq_t* OpenSequencer(int mode);
// The ports of other clients (not the system's) that have every capability bit in `needed`.
std::vector<SequencerPort> ListSequencerPorts(unsigned needed);
// The name as a caps record holds it: UTF-16, at most MAXPNAMELEN - 1 units, never half a
// surrogate pair, always terminated.
void CopyPortName(const std::string& utf8, WCHAR* out);

// Forgets every fake input port (the input side's part of QmcLayerResetMidiPorts).
void ResetFakeInputPorts();

}  // namespace qmc_midi
