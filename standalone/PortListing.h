// What --list-ports prints: the MIDI input ports, then the output ports, one a line under
// each heading; an empty list says "none", or why there can be none (no MIDI service).
#pragma once

#include <string>

std::string PortListing();
