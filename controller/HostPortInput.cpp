/*
 * Talks to the host through its callback: one capability question, then vendor-specific sub-codes
 * for notices, the input port and quitting. Each request first passes HostFeedsPortInput, whose
 * remembered answer keeps these sub-codes from other hosts and a null callback from being called.
 */
#include "controller/HostPortInput.h"

#include <cstdio>

bool HostPortInput::HostFeedsPortInput() {
  if (feeds_ < 0) {
    char capability[64] = {};
    // The callback takes a writable pointer, so it gets a copy of the text instead of the
    // constant.
    std::snprintf(capability, sizeof capability, "%s", HostPortInputAbi::kCanFeedPortInput);
    // Only an answer of exactly 1 counts; any other answer, or no callback at all, is remembered
    // as 0.
    feeds_ = host_ && host_(effect_, HostPortInputAbi::kAudioMasterCanDo, 0, 0, capability, 0.0f) == 1 ? 1 : 0;
  }
  return feeds_ == 1;
}

bool HostPortInput::TakeNotice(std::string* text, std::string* caption) {
  if (!HostFeedsPortInput()) return false;
  HostPortInputAbi::Notice notice = {};
  if (host_(effect_, HostPortInputAbi::kAudioMasterVendorSpecific, HostPortInputAbi::kTakeNotice,
            static_cast<VstIntPtr>(sizeof notice), &notice, 0.0f) != 1)
    return false;
  notice.caption[sizeof notice.caption - 1] = 0;  // whatever the host wrote, it ends here
  notice.text[sizeof notice.text - 1] = 0;
  *caption = notice.caption;
  *text = notice.text;
  return true;
}

std::string HostPortInput::CurrentInput() {
  if (!HostFeedsPortInput()) return std::string();
  char name[HostPortInputAbi::kPortNameBytes] = {};
  if (host_(effect_, HostPortInputAbi::kAudioMasterVendorSpecific, HostPortInputAbi::kCurrentInput, sizeof name, name,
            0.0f) != 1)
    return std::string();
  // Ends the name inside the buffer even if the host filled all 256 bytes.
  name[sizeof name - 1] = 0;
  return name;
}

bool HostPortInput::ChooseInput(const std::string& name) {
  if (!HostFeedsPortInput()) return false;
  return host_(effect_, HostPortInputAbi::kAudioMasterVendorSpecific, HostPortInputAbi::kChooseInput, 0,
               const_cast<char*>(name.c_str()), 0.0f) == 1;
}

bool HostPortInput::RequestQuit() {
  if (!HostFeedsPortInput()) return false;
  return host_(effect_, HostPortInputAbi::kAudioMasterVendorSpecific, HostPortInputAbi::kRequestQuit, 0, nullptr,
               0.0f) == 1;
}
