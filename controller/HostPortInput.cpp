#include "controller/HostPortInput.h"

#include <cstdio>

bool HostPortInput::HostFeedsPortInput() {
  if (feeds_ < 0) {
    char capability[64] = {};
    std::snprintf(capability, sizeof capability, "%s", HostPortInputAbi::kCanFeedPortInput);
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
