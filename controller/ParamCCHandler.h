// Turns one device parameter's value into the Control Change message the unit expects.
#pragma once

#include <string>
#include <vector>

#include "core/IMidiMessage.h"
#include "core/IParamChangeSource.h"

class IEffectBase;

// One setting of a list parameter: the text shown and the CC value the unit wants for it.
struct CCListItem {
  std::string label;
  double ccValue = 0.0;  // whole number 0..127
};

// The "MIDI Channel" parameter's value, 1 to 16 (1 without that parameter). [plug-in lock held]
int UnitChannelOf(IEffectBase& plugin);

class ParamCCHandler {
 public:
  static constexpr int kStatusControlChange = 0xB0;

  // plugin: the plug-in whose parameter this is and whose queue gets the message (not owned).
  ParamCCHandler(IEffectBase* plugin, int paramIndex, int low, int high, int ccNumber,
                 std::vector<CCListItem> items);

  // Works out the CC value from the parameter's current value and queues it for the unit,
  // unless the change is a restore or the parameter has no CC number. [plug-in lock held]
  void SendCC(IParamChangeSource source);

  double CCValue() const { return ccValue_; }
  int CCNumber() const { return ccNumber_; }
  int ParamIndex() const { return paramIndex_; }
  int Low() const { return low_; }
  int High() const { return high_; }
  const std::vector<CCListItem>& Items() const { return items_; }

 private:
  std::vector<CCListItem> items_;
  IEffectBase* plugin_;
  int low_;
  int high_;
  int ccNumber_;  // 0 sends nothing
  int paramIndex_;
  double ccValue_ = 0.0;
};
