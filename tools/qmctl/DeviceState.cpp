#include "tools/qmctl/DeviceState.h"

#include "controller/DeviceParameterTable.h"
#include "controller/ProductIdentity.h"
#include "controller/QuenMarzelController.h"

DeviceState::DeviceState() : plugin_(ProductIdentity::ProductSettings()) {
  const auto& rows = DeviceParameterTable::Rows();
  for (int index = 0; index < static_cast<int>(rows.size()); ++index) {
    if (index >= plugin_.NumParams()) plugin_.AppendParam();
    const DeviceParamRow& row = rows[static_cast<std::size_t>(index)];
    if (!row.name) continue;
    DeviceParameterTable::DefineParam(*plugin_.GetParam(index), row);
    handlers_[index] = DeviceParameterTable::MakeHandler(&plugin_, index, row);
  }
  DeviceParameterTable::AppendUnconfiguredRecords(plugin_);
}

std::vector<int> DeviceState::SettingIndexes() const {
  std::vector<int> indexes;
  for (const auto& entry : handlers_) indexes.push_back(entry.first);
  return indexes;
}

std::string DeviceState::DisplayText(int index) {
  const IEffectParam* param = plugin_.GetParam(index);
  if (!param) return std::string();
  char text[IEffectParam::kTextSize];
  param->FormatForHost(param->Value(), false, text, true);
  return text;
}

int DeviceState::FindSetting(const std::string& name) {
  for (const auto& entry : handlers_) {
    if (name == plugin_.GetParam(entry.first)->Name()) return entry.first;
  }
  return -1;
}

bool DeviceState::SetFromDisplayText(int index, const std::string& text) {
  IEffectParam* param = plugin_.GetParam(index);
  if (!param) return false;
  // Every setting of the unit is a whole number in a short range: the text is matched against
  // the display text of each value, so only what the plug-in itself shows is accepted.
  char shown[IEffectParam::kTextSize];
  for (int value = static_cast<int>(param->Minimum()); value <= static_cast<int>(param->Maximum()); ++value) {
    param->FormatForHost(value, false, shown, true);
    if (text == shown) {
      param->SetValue(value);
      return true;
    }
  }
  return false;
}

std::vector<IMidiMessage> DeviceState::TransmitMessages() {
  // The handlers queue into the core's one outgoing queue, as in the plug-in; nothing drains
  // it here but this loop.
  for (const auto& entry : handlers_) entry.second->SendCC(kChangeFromTransmit);
  std::vector<IMidiMessage> messages;
  IMidiMessage message;
  while (plugin_.ControlChangeQueue().Pop(&message)) messages.push_back(message);
  return messages;
}
