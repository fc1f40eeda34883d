// One state of the unit's settings outside any host: the plug-in core's parameter records
// defined from the device table, with the controller's own CC handlers, so that reading,
// writing, display texts and the transmitted messages are the plug-in's own.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "controller/ParamCCHandler.h"
#include "core/IEffectBase.h"

class DeviceState {
 public:
  DeviceState();  // every setting at its default
  DeviceState(const DeviceState&) = delete;
  DeviceState& operator=(const DeviceState&) = delete;

  IEffectBase& Plugin() { return plugin_; }
  // Indexes of the handled parameters (the unit's settings), in table order.
  std::vector<int> SettingIndexes() const;
  // The parameter's display text, as the plug-in's editor shows it.
  std::string DisplayText(int index);
  // The handled parameters' names, in table order.
  std::vector<std::string> SettingNames();
  // The handled parameter with this name (exactly, else ignoring case); -1 when there is none.
  int FindSetting(const std::string& name);
  // The display text of each value the parameter takes, lowest first.
  std::vector<std::string> ValueTexts(int index);
  // Sets the parameter to the value whose display text is text (exactly, else ignoring case);
  // false when none shows it.
  bool SetFromDisplayText(int index, const std::string& text);

  // The CC messages the plug-in's TransmitState sends for this state, in order.
  std::vector<IMidiMessage> TransmitMessages();

 private:
  IEffectBase plugin_;
  std::map<int, std::unique_ptr<ParamCCHandler>> handlers_;
};
