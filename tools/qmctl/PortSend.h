// qmctl's direct line to the unit: a state's CC messages sent straight to a MIDI output port,
// paced as the plug-in's own sender paces them.
#pragma once

#include <string>
#include <vector>

#include "core/IMidiMessage.h"
#include "core/IMidiPort.h"

namespace PortSend {

// The port the user named: the one with exactly that name, else the only one whose name
// differs from it in case alone; -1 when there is none.
int FindPort(const std::vector<std::string>& names, const std::string& requested);

// Opens the port named requested from ports, sends the messages in order, each at least the
// plug-in's spacing (1 ms) after the one before, and closes the port. On a port that is
// missing, cannot be opened or fails a send, gives false and one line in error (no "qmctl: "
// prefix, names escaped); messages already sent stay sent.
bool Send(IMidiPortList& ports, const std::string& requested, const std::vector<IMidiMessage>& messages,
          std::string* error);

}  // namespace PortSend
