/*
 * Builds the plug-in core's parameter records from the device table, then reads, sets and
 * transmits them. The constructor keeps record numbers equal to table rows and fills handlers_ for
 * the named rows; the other methods treat that map, ordered by index, as the list of settings.
 * SettingNames and SettingIndexes walk it alike, so a position in one fits the other.
 */
#include "tools/qmctl/DeviceState.h"

#include "controller/DeviceParameterTable.h"
#include "controller/ProductIdentity.h"
#include "controller/QuenMarzelController.h"
#include "tools/qmctl/TextMatch.h"

DeviceState::DeviceState() : plugin_(ProductIdentity::ProductSettings()) {
  const auto& rows = DeviceParameterTable::Rows();
  for (int index = 0; index < static_cast<int>(rows.size()); ++index) {
    // Appends only where the core has no record at this index yet.
    if (index >= plugin_.NumParams()) plugin_.AppendParam();
    const DeviceParamRow& row = rows[static_cast<std::size_t>(index)];
    // A row without a name keeps its record, so the rows after it do not shift, but it gets no
    // handler and is no setting.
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

std::vector<std::string> DeviceState::SettingNames() {
  std::vector<std::string> names;
  for (const auto& entry : handlers_) names.push_back(plugin_.GetParam(entry.first)->Name());
  return names;
}

int DeviceState::FindSetting(const std::string& name) {
  const int found = TextMatch::FindIgnoringCase(name, SettingNames());
  // The match is a position among the names, not a parameter index: with row 1 unnamed, position 1
  // is parameter 2.
  return found < 0 ? -1 : SettingIndexes()[static_cast<std::size_t>(found)];
}

std::vector<std::string> DeviceState::ValueTexts(int index) {
  std::vector<std::string> texts;
  IEffectParam* param = plugin_.GetParam(index);
  if (!param) return texts;
  // Every setting of the unit is a whole number in a short range.
  char shown[IEffectParam::kTextSize];
  for (int value = static_cast<int>(param->Minimum()); value <= static_cast<int>(param->Maximum()); ++value) {
    param->FormatForHost(value, false, shown, true);
    texts.push_back(shown);
  }
  return texts;
}

bool DeviceState::SetFromDisplayText(int index, const std::string& text) {
  // Matched against what the plug-in itself shows for each value, so only that is accepted.
  const int found = TextMatch::FindIgnoringCase(text, ValueTexts(index));
  if (found < 0) return false;
  IEffectParam* param = plugin_.GetParam(index);
  // ValueTexts lists one text per whole value from the minimum up, so the position is the distance
  // from it: in a range from 1 to 16, position 0 sets 1.
  param->SetValue(static_cast<int>(param->Minimum()) + found);
  return true;
}

std::vector<IMidiMessage> DeviceState::TransmitMessages() {
  // The handlers queue into the core's one outgoing queue, as in the plug-in; nothing drains
  // it here but this loop.
  for (const auto& entry : handlers_) entry.second->SendCC(kChangeFromTransmit);
  // Emptying the queue also leaves nothing behind for a later call to return again.
  std::vector<IMidiMessage> messages;
  IMidiMessage message;
  while (plugin_.ControlChangeQueue().Pop(&message)) messages.push_back(message);
  return messages;
}
