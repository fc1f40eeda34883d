// The system's MIDI input ports through WinMM (on Linux, the layer's sequencer ports).
#pragma once

#include "core/IMidiInPort.h"

class WinMidiInPorts : public IMidiInPortList {
 public:
  // Names as the system lists them, UTF-8, cut as the caps record cuts them (31 UTF-16 units).
  std::vector<std::string> Names() override;
  // False when the system has no MIDI service (on Linux: no ALSA sequencer), as for output.
  bool ServiceAvailable();
  std::unique_ptr<IMidiInPort> Open(const std::string& name, IMidiInputSink& sink) override;
};
