// A MIDI input port the program listens to (the unit's knobs arrive here), and the list of
// such ports. The system's ports stand behind these (controller/WinMidiInPorts.h); tests use
// the Linux layer's fake ports through the same code.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/IMidiMessage.h"

// Where an open port's messages go. Both calls come on the port's own thread and must return
// at once: they never wait for a lock, the editor or the audio path.
class IMidiInputSink {
 public:
  virtual ~IMidiInputSink() = default;
  virtual void OnMidiInput(const IMidiMessage& message) = 0;
  // The port went away while open (unplugged, its program ended); nothing comes after it.
  virtual void OnMidiInputGone() = 0;
};

// Open while it lives; once destroyed, the sink is called no more.
class IMidiInPort {
 public:
  virtual ~IMidiInPort() = default;
};

class IMidiInPortList {
 public:
  virtual ~IMidiInPortList() = default;
  // The ports there are now, by name, in the system's order.
  virtual std::vector<std::string> Names() = 0;
  // Opens the first port with this name and starts it; null when there is none or it cannot
  // be opened. The sink must outlive the port.
  virtual std::unique_ptr<IMidiInPort> Open(const std::string& name, IMidiInputSink& sink) = 0;
};
