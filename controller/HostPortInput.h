// What the plug-in asks a host that feeds it MIDI input from a port (the stand-alone program)
// and never asks any other host: whether it does, and which notices for the user it holds
// (a missing or lost input port, a damaged saved state), shown by the plug-in's own editor as
// its other message boxes are; and to end when the user chooses Quit. A host that does not
// answer the capability is not asked more. Such a host is the program itself, which has no
// MIDI route of its own: the plug-in's messages reach the unit only through its own port.
//
// Threads: the editor's thread only.
#pragma once

#include <string>

#include "vst/VstAbi.h"

namespace HostPortInputAbi {
// Host callback opcodes this exchange uses (ptr: the capability's text; index: the sub-code).
constexpr VstInt32 kAudioMasterVendorSpecific = 35;
constexpr VstInt32 kAudioMasterCanDo = 37;
// The capability a host answers 1 to when it feeds the plug-in MIDI input from a port.
constexpr const char* kCanFeedPortInput = "quenMarzelFeedsPortInput";
// audioMasterVendorSpecific sub-code: the host fills the Notice at ptr and returns 1 when a
// notice waits, and returns 0 (leaving it alone) when none does. value is sizeof(Notice).
constexpr VstInt32 kTakeNotice = 0x514D4E74;  // 'QMNt'
// The input port in use: the host writes its name (UTF-8, terminated, at most value bytes with
// the terminator; empty for none) to ptr and returns 1.
constexpr VstInt32 kCurrentInput = 0x514D4963;  // 'QMIc'
// Listen to the port named at ptr (UTF-8; empty: none): 1 when it is open (or none was asked
// for), 0 when it cannot be opened, and then no port is in use.
constexpr VstInt32 kChooseInput = 0x514D4973;  // 'QMIs'
// The user chose Main Menu > Quit: the host ends as when its window is closed, and returns 1.
constexpr VstInt32 kRequestQuit = 0x514D5174;  // 'QMQt'
constexpr int kPortNameBytes = 256;

struct Notice {
  char caption[64];
  char text[1024];  // UTF-8, terminated
};
static_assert(sizeof(Notice) == 1088, "the host and the plug-in share this record");
}  // namespace HostPortInputAbi

class HostPortInput {
 public:
  HostPortInput(audioMasterCallback host, AEffect* effect) : host_(host), effect_(effect) {}

  // Asked once, at the first call.
  bool HostFeedsPortInput();
  // A notice the host holds for the user; false when none waits (or the host feeds no input).
  bool TakeNotice(std::string* text, std::string* caption);
  // The input port the host listens to; empty for none.
  std::string CurrentInput();
  // False when the host could not open it.
  bool ChooseInput(const std::string& name);
  // Asks the host to end; false when it is not such a host (or refused).
  bool RequestQuit();

 private:
  audioMasterCallback host_;
  AEffect* effect_;
  int feeds_ = -1;  // -1 not asked yet
};
