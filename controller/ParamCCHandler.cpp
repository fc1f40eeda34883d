/*
 * Works out a CC value in up to three steps, each overriding the one before: the raw value, the
 * on/off rule, then the list lookup. The result stays in ccValue_ and, if there is a CC number, is
 * queued on the unit's channel.
 */
#include "controller/ParamCCHandler.h"

#include <cstring>

#include "controller/QuenMarzelController.h"
#include "core/TextCopy.h"
#include "core/TruncateToInt.h"

int UnitChannelOf(IEffectBase& plugin) {
  for (int i = 0; i < plugin.NumParams(); ++i) {
    const IEffectParam* candidate = plugin.GetParam(i);
    if (std::strcmp(candidate->Name(), QuenMarzelController::kChannelParamName) == 0) return TruncateToInt(candidate->Value());
  }
  return 1;
}

ParamCCHandler::ParamCCHandler(IEffectBase* plugin, int paramIndex, int low, int high, int ccNumber,
                               std::vector<CCListItem> items)
    : items_(std::move(items)),
      plugin_(plugin),
      low_(low),
      high_(high),
      ccNumber_(ccNumber),
      paramIndex_(paramIndex) {}

void ParamCCHandler::SendCC(IParamChangeSource source) {
  // Other sources return before ccValue_ is touched, so CCValue keeps its earlier result.
  if (source != kChangeFromHost && source != kChangeFromEditor && source != kChangeFromTransmit) return;
  const IEffectParam* param = plugin_->GetParam(paramIndex_);
  if (!param) return;

  ccValue_ = param->Value();
  if (low_ == 0 && high_ == 1) ccValue_ = param->Value() == 1.0 ? 64.0 : 0.0;
  if (!items_.empty()) {
    char text[IEffectParam::kTextSize];
    param->FormatForHost(param->Value(), false, text, true);
    for (const CCListItem& item : items_) {
      // Matches by exact text: "BP" gives 43. Without a match the value from the steps above
      // stands.
      if (item.label == text) ccValue_ = item.ccValue;
    }
  }
  // Tested after the value is worked out, so CCValue is current even for a parameter that sends
  // nothing.
  if (ccNumber_ <= 0) return;

  // Channels count from 1 but the status byte from 0: channel 1 gives 0xB0 and 16 gives 0xBF.
  const int channel = UnitChannelOf(*plugin_);
  IMidiMessage message;
  message.offset = 0;
  // Data bytes carry the low 8 bits; the table keeps every number inside 0..127.
  message.status = static_cast<std::uint8_t>(kStatusControlChange + (channel - 1));
  message.data1 = static_cast<std::uint8_t>(ccNumber_);
  message.data2 = static_cast<std::uint8_t>(TruncateToInt(ccValue_));
  plugin_->QueueControlChange(message);
}
