/*
 * Lists the system's MIDI outputs by name and opens one of them for sending short messages. Names
 * and Open both get their text from PortName, so a listed name can later be found again by exact
 * comparison. The WinMidiOutPort that Open returns owns the device handle and holds the finer
 * timer period for as long as it lives.
 */
#include "controller/WinMidiOutPorts.h"

#include <windows.h>
#include <mmsystem.h>

namespace {

// The caps record's name need not be terminated: read at most its 32 units.
std::string PortName(const MIDIOUTCAPSW& caps) {
  int units = 0;
  while (units < MAXPNAMELEN && caps.szPname[units] != 0) ++units;
  if (units == 0) return std::string();
  // A UTF-16 unit takes at most 3 bytes in UTF-8, and a surrogate pair takes 4 for its two units,
  // so 32 units fit in 96 bytes.
  char utf8[MAXPNAMELEN * 3 + 1];
  const int bytes = WideCharToMultiByte(CP_UTF8, 0, caps.szPname, units, utf8, sizeof(utf8) - 1, nullptr, nullptr);
  return bytes > 0 ? std::string(utf8, static_cast<std::size_t>(bytes)) : std::string();
}

class WinMidiOutPort : public IMidiPort {
 public:
  explicit WinMidiOutPort(HMIDIOUT handle) : handle_(handle) {
    timeBeginPeriod(1);  // Sleep and the sender's waits then keep to about 1 ms
  }
  ~WinMidiOutPort() override {
    midiOutClose(handle_);
    timeEndPeriod(1);
  }
  WinMidiOutPort(const WinMidiOutPort&) = delete;
  WinMidiOutPort& operator=(const WinMidiOutPort&) = delete;

  bool Send(std::uint8_t status, std::uint8_t data1, std::uint8_t data2) override {
    // The status goes in the lowest byte: 0xB0, 7, 100 becomes 0x006407B0.
    const DWORD message = static_cast<DWORD>(status) | static_cast<DWORD>(data1) << 8 | static_cast<DWORD>(data2) << 16;
    return midiOutShortMsg(handle_, message) == MMSYSERR_NOERROR;
  }

 private:
  HMIDIOUT handle_;
};

}  // namespace

std::vector<std::string> WinMidiOutPorts::Names() {
  std::vector<std::string> names;
  const UINT count = midiOutGetNumDevs();
  for (UINT id = 0; id < count; ++id) {
    MIDIOUTCAPSW caps = {};
    if (midiOutGetDevCapsW(id, &caps, sizeof(caps)) == MMSYSERR_NOERROR) names.push_back(PortName(caps));
  }
  return names;
}

bool WinMidiOutPorts::ServiceAvailable() {
#ifdef _WIN32
  return true;  // Windows always has its MIDI service; only the ports can be missing
#else
  MIDIOUTCAPSW caps = {};
  return midiOutGetDevCapsW(MIDI_MAPPER, &caps, sizeof(caps)) != MMSYSERR_NODRIVER;
#endif
}

std::unique_ptr<IMidiPort> WinMidiOutPorts::Open(const std::string& name) {
  if (name.empty()) return nullptr;
  const UINT count = midiOutGetNumDevs();
  for (UINT id = 0; id < count; ++id) {
    MIDIOUTCAPSW caps = {};
    // When two ports share a name the lowest id wins; if that one does not open, the result is
    // null and later ids are not tried.
    if (midiOutGetDevCapsW(id, &caps, sizeof(caps)) != MMSYSERR_NOERROR || PortName(caps) != name) continue;
    HMIDIOUT handle = nullptr;
    if (midiOutOpen(&handle, id, 0, 0, CALLBACK_NULL) != MMSYSERR_NOERROR || handle == nullptr) return nullptr;
    return std::make_unique<WinMidiOutPort>(handle);
  }
  return nullptr;
}
