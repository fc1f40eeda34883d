#include "controller/ParamCCHandler.h"

#include "controller/QuenMarzelController.h"
#include "core/TextCopy.h"

ParamCCHandler::ParamCCHandler(QuenMarzelController* controller, int paramIndex, int low, int high, int ccNumber,
                               std::vector<CCListItem> items)
    : items_(std::move(items)),
      controller_(controller),
      low_(low),
      high_(high),
      ccNumber_(ccNumber),
      paramIndex_(paramIndex) {}

void ParamCCHandler::SendCC(IParamChangeSource source) {
  if (source != kChangeFromHost && source != kChangeFromEditor && source != QuenMarzelController::kTransmit) return;
  const IEffectParam* param = controller_->GetParam(paramIndex_);
  if (!param) return;

  ccValue_ = param->Value();
  if (low_ == 0 && high_ == 1) ccValue_ = param->Value() == 1.0 ? 64.0 : 0.0;
  if (!items_.empty()) {
    char text[IEffectParam::kTextSize];
    param->FormatForHost(param->Value(), false, text, true);
    for (const CCListItem& item : items_) {
      if (item.label == text) ccValue_ = item.ccValue;
    }
  }
  if (ccNumber_ <= 0) return;

  const int channel = controller_->UnitChannel();
  IMidiMessage message;
  message.offset = 0;
  // Data bytes carry the low 8 bits; the table keeps every number inside 0..127.
  message.status = static_cast<std::uint8_t>(kStatusControlChange + (channel - 1));
  message.data1 = static_cast<std::uint8_t>(ccNumber_);
  message.data2 = static_cast<std::uint8_t>(TruncateToInt(ccValue_));
  controller_->QueueUnitMessage(message);
}
