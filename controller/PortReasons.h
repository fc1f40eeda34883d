// Why a MIDI port list is empty or a port cannot be had, in the same words wherever the user
// reads it: the main menu's submenus, the program's --list-ports and message boxes, and
// qmctl's ports and send. Without the system's MIDI service (Linux without the ALSA
// sequencer) every one of them gives that reason, never "none" or "not there", which mean the
// service is there and the port is not.
#pragma once

#include <string>

namespace PortReasons {

constexpr const char* kNoService = "the ALSA sequencer is not available";
// The greyed line of an empty submenu.
constexpr const char* kNoServiceLine = "No MIDI ports: the ALSA sequencer is not available";
constexpr const char* kNoOutputsLine = "No MIDI output ports found";
constexpr const char* kNoInputsLine = "No MIDI input ports found";

// usual while the service is there, kNoService otherwise.
inline std::string Why(bool serviceAvailable, const std::string& usual) {
  return serviceAvailable ? usual : std::string(kNoService);
}

}  // namespace PortReasons
