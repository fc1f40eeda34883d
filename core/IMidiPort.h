// A MIDI output port the plug-in sends to itself, past the host, and the list of such ports.
// The system's ports stand behind these (controller/WinMidiOutPorts.h); tests use doubles.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class IMidiPort {
 public:
  virtual ~IMidiPort() = default;
  // [the port's sender thread] One short message; false when the port is gone or refused it.
  virtual bool Send(std::uint8_t status, std::uint8_t data1, std::uint8_t data2) = 0;
};

class IMidiPortList {
 public:
  virtual ~IMidiPortList() = default;
  // The ports there are now, by name, in the system's order.
  virtual std::vector<std::string> Names() = 0;
  // False when the system has no MIDI service at all (on Linux: no ALSA sequencer), so an
  // empty list can be told apart from "nothing is plugged in".
  virtual bool ServiceAvailable() { return true; }
  // Opens the first port with this name; null when there is none or it cannot be opened.
  virtual std::unique_ptr<IMidiPort> Open(const std::string& name) = 0;
};
