// The system's MIDI output ports through WinMM (on Linux, the layer's sequencer ports).
#pragma once

#include "core/IMidiPort.h"

class WinMidiOutPorts : public IMidiPortList {
 public:
  // Names as the system lists them, UTF-8; a name fills at most the caps record's 31 UTF-16
  // units, so a longer one arrives cut, and is stored and matched in that cut form.
  std::vector<std::string> Names() override;
  bool ServiceAvailable() override;
  std::unique_ptr<IMidiPort> Open(const std::string& name) override;
};
