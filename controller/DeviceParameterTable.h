// The unit's parameter table in host order: names, groups, ranges, CC numbers and the CC value
// of every list setting. The controller defines its parameters from it; tools that work on
// saved states without a plug-in instance define the same parameters and handlers from it.
#pragma once

#include <memory>
#include <vector>

#include "controller/ParamCCHandler.h"

class IEffectBase;
class IEffectParam;

struct DeviceParamRow {
  const char* name = nullptr;  // null: a spacer, an unconfigured record without a handler
  const char* group = "";
  int minimum = 0;             // a numeric parameter's range; unused for a list
  int maximum = 0;
  int defaultValue = 0;        // for a list: the index of the default item
  int ccNumber = 0;            // 0 sends nothing ("MIDI Channel")
  const std::vector<CCListItem>* items = nullptr;  // null: a numeric parameter
  const char* label = "";
};

namespace DeviceParameterTable {

// Parameter records the plug-in keeps: the table's 33 rows, then 25 unconfigured records
// (kind None, empty name), as controller-state files have always held them: 56 + 4 x 58 =
// 288 bytes. The host sees the first 33.
constexpr int kRecordCount = 58;

// Every row, spacers included, in host order: row i describes parameter record i.
const std::vector<DeviceParamRow>& Rows();
// Defines param as the row says: a list as a choice, a 0..1 number as a switch, any other
// number as an integer.
void DefineParam(IEffectParam& param, const DeviceParamRow& row);
// Appends unconfigured records until plugin holds kRecordCount, after the table's rows.
void AppendUnconfiguredRecords(IEffectBase& plugin);
// The handler that sends the row's CC for the parameter at index of plugin (not owned).
std::unique_ptr<ParamCCHandler> MakeHandler(IEffectBase* plugin, int index, const DeviceParamRow& row);

}  // namespace DeviceParameterTable
