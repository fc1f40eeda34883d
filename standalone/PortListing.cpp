/*
 * Turns the names from two port lists, created for this one call, into a single text, with one
 * helper formatting both directions.
 */
#include "standalone/PortListing.h"

#include <vector>

#include "controller/PortReasons.h"
#include "controller/WinMidiInPorts.h"
#include "controller/WinMidiOutPorts.h"

namespace {

std::string Section(const char* heading, const std::vector<std::string>& names, bool serviceAvailable) {
  std::string text = heading;
  // The bracketed reason appears only when the service itself is missing; a working service
  // without ports gives a plain "none".
  if (names.empty()) text += serviceAvailable ? std::string(" none") : std::string(" none (") + PortReasons::kNoService + ")";
  text += "\n";
  for (const std::string& name : names) text += "  " + name + "\n";
  return text;
}

}  // namespace

std::string PortListing() {
  WinMidiInPorts inputs;
  WinMidiOutPorts outputs;
  return Section("MIDI input ports:", inputs.Names(), inputs.ServiceAvailable()) +
         Section("MIDI output ports:", outputs.Names(), outputs.ServiceAvailable());
}
