/*
 * Lists the system's MIDI inputs by name and opens one by name, passing its channel messages on to
 * a sink. Opening scans the device ids afresh, compares converted names and gives WinMM the port
 * object's address. From then on WinMM's callback feeds the sink until the port is destroyed,
 * which stops and closes the device. The port holds the sink by reference, so the sink must
 * outlive it.
 */
#include "controller/WinMidiInPorts.h"

#include <atomic>

#include <windows.h>
#include <mmsystem.h>

#include "controller/WinMidiOutPorts.h"
#include "controller/WinMidiPortName.h"

namespace {

class WinMidiInPort : public IMidiInPort {
 public:
  explicit WinMidiInPort(IMidiInputSink& sink) : sink_(sink) {}
  ~WinMidiInPort() override {
    if (!handle_) return;
    closing_.store(true);  // our own close's MIM_CLOSE is no vanished port
    midiInStop(handle_);
    midiInClose(handle_);  // no callback runs once it returns
  }
  // WinMM keeps this object's address as the callback instance, so the port must stay where it was
  // opened.
  WinMidiInPort(const WinMidiInPort&) = delete;
  WinMidiInPort& operator=(const WinMidiInPort&) = delete;

  bool Open(UINT id) {
    if (midiInOpen(&handle_, id, reinterpret_cast<DWORD_PTR>(&Callback), reinterpret_cast<DWORD_PTR>(this),
                   CALLBACK_FUNCTION) != MMSYSERR_NOERROR) {
      handle_ = nullptr;
      return false;
    }
    // When the start fails the handle stays set, so the destructor still closes the device.
    return midiInStart(handle_) == MMSYSERR_NOERROR;
  }

 private:
  // WinMM's input thread: hands the message on and returns; only short messages are kept
  // (system messages such as clock ticks carry nothing the plug-in follows).
  static void CALLBACK Callback(HDRVR, UINT message, DWORD_PTR instance, DWORD_PTR param1, DWORD_PTR) {
    auto* self = reinterpret_cast<WinMidiInPort*>(instance);
    if (message == MIM_CLOSE && !self->closing_.load()) {
      self->sink_.OnMidiInputGone();
      return;
    }
    if (message != MIM_DATA) return;
    IMidiMessage midi;
    // The bytes come packed lowest first: 0x004007B0 gives status 0xB0, data1 0x07 and data2 0x40.
    midi.status = static_cast<std::uint8_t>(param1);
    midi.data1 = static_cast<std::uint8_t>(param1 >> 8);
    midi.data2 = static_cast<std::uint8_t>(param1 >> 16);
    if (midi.status < 0x80 || midi.status >= 0xF0) return;
    self->sink_.OnMidiInput(midi);
  }

  IMidiInputSink& sink_;
  HMIDIIN handle_ = nullptr;
  std::atomic<bool> closing_{false};
};

}  // namespace

std::vector<std::string> WinMidiInPorts::Names() {
  std::vector<std::string> names;
  const UINT count = midiInGetNumDevs();
  for (UINT id = 0; id < count; ++id) {
    MIDIINCAPSW caps = {};
    // A device whose caps can't be read is left out, so a position in the list need not equal the
    // device id.
    if (midiInGetDevCapsW(id, &caps, sizeof(caps)) == MMSYSERR_NOERROR) names.push_back(WinMidiPortName(caps.szPname));
  }
  return names;
}

std::unique_ptr<IMidiInPort> WinMidiInPorts::Open(const std::string& name, IMidiInputSink& sink) {
  if (name.empty()) return nullptr;
  const UINT count = midiInGetNumDevs();
  for (UINT id = 0; id < count; ++id) {
    MIDIINCAPSW caps = {};
    if (midiInGetDevCapsW(id, &caps, sizeof(caps)) != MMSYSERR_NOERROR || WinMidiPortName(caps.szPname) != name)
      continue;
    auto port = std::make_unique<WinMidiInPort>(sink);
    // The first matching name decides: when it fails to open, a later port of the same name is not
    // tried.
    return port->Open(id) ? std::move(port) : nullptr;
  }
  return nullptr;
}

bool WinMidiInPorts::ServiceAvailable() { return WinMidiOutPorts().ServiceAvailable(); }  // one service, both ways
