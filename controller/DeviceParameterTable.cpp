/*
 * Keeps the device's settings as one ordered list of rows and turns a row into either a host
 * parameter or a CC handler. A row that points at an item list is a list setting, one without is
 * numeric; DefineParam and MakeHandler branch on that same pointer, so the two agree. A row's
 * position is its parameter index, so the rows have to be in the plug-in before
 * AppendUnconfiguredRecords pads it to kRecordCount.
 */
#include "controller/DeviceParameterTable.h"

#include "core/IEffectBase.h"
#include "core/IEffectParam.h"

namespace {

// The unit's own CC values for the settings of each list; not evenly spaced.
const std::vector<CCListItem> kBypassItems = {{"OFF", 1}, {"ON", 65}};
const std::vector<CCListItem> kFilterModeItems = {{"LP", 0}, {"BP", 43}, {"HP", 85}};
// The order is the choice index, not the order of the CC values: index 1 sends 85 and index 2
// sends 43. Sorting by value would change what those indexes mean.
const std::vector<CCListItem> kBitItems = {{"OFF", 0}, {"ON", 85}, {"INV", 43}};
const std::vector<CCListItem> kFxItems = {{"Wave Shaping", 27}, {"Delay", 52}, {"Pitch Shift", 77}, {"Step Filter", 102}};
const std::vector<CCListItem> kWaveTypeItems = {{"HI RECT", 1},  {"ALT. RECT", 17},   {"BAT FUXX", 33},
                                                {"MARZEL", 49},  {"SWAP", 65},        {"SAW OSC.", 81},
                                                {"LO SAW OSC.", 97}, {"LO SQR OSC.", 113}};
const std::vector<CCListItem> kDelayDivisionItems = {{"1/4", 1},   {".1/4", 23},  {"1/8", 44},
                                                     {".1/8", 66}, {"1/16", 86}, {".1/16", 107}};
const std::vector<CCListItem> kDelayFeedbackItems = {{"0%", 1},   {"10%", 17}, {"20%", 33}, {"30%", 49},
                                                     {"35%", 65}, {"45%", 81}, {"50%", 97}, {"100%", 113}};
const std::vector<CCListItem> kFreeClockItems = {{"OFF", 0}, {"ON", 65}};
const std::vector<CCListItem> kPitchShiftItems = {{"-2 OCT", 1},    {"-1 OCT", 17},    {"-5TH", 33}, {"DETUNE", 49},
                                                  {"+MIN 3RD", 65}, {"+MAJ 3RD", 81}, {"+5TH", 97}, {"+1 OCT", 113}};
const std::vector<CCListItem> kStepModeItems = {{"Forward", 0}, {"Alternate", 44}, {"Random", 86}};
const std::vector<CCListItem> kStepSpeedItems = {{"x1", 0}, {"x2", 27}, {"x4", 52}, {"x8", 77}, {"x24", 102}};
const std::vector<CCListItem> kStepNumberItems = {{"2", 0}, {"3", 27}, {"4", 52}, {"6", 77}, {"8", 102}};

// Leaves name and items null. DefineParam and MakeHandler do not test the name, so a caller has to
// recognise a spacer before using them.
DeviceParamRow Spacer() { return DeviceParamRow(); }

DeviceParamRow Numeric(const char* name, int minimum, int maximum, int defaultValue, int ccNumber) {
  DeviceParamRow row;
  row.name = name;
  row.group = "Global";
  row.minimum = minimum;
  row.maximum = maximum;
  row.defaultValue = defaultValue;
  row.ccNumber = ccNumber;
  return row;
}

// Leaves defaultValue at 0, so the first item is the default: "OFF" for Bypass, which stands for
// CC value 1. The row keeps a pointer to items, so the list must outlive it, as the constants
// above do.
DeviceParamRow List(const char* name, const char* group, const std::vector<CCListItem>& items, int ccNumber) {
  DeviceParamRow row;
  row.name = name;
  row.group = group;
  row.ccNumber = ccNumber;
  row.items = &items;
  return row;
}

}  // namespace

namespace DeviceParameterTable {

const std::vector<DeviceParamRow>& Rows() {
  // Built once, at the first call. Inserting or moving a row shifts the parameter index of those
  // after it; "Bypass" is index 2 and "Bit 1" index 12 because spacers count too.
  static const std::vector<DeviceParamRow> rows = {
      Numeric("MIDI Channel", 1, 16, 1, 0),
      Spacer(),
      List("Bypass", "Global", kBypassItems, 28),
      Spacer(),
      List("Filter Mode", "Filter", kFilterModeItems, 29),
      Spacer(),
      Numeric("Drive", 0, 127, 0, 14),
      Numeric("Naked", 0, 127, 0, 15),
      Numeric("Dressed", 0, 127, 0, 16),
      Numeric("Q", 0, 127, 0, 17),
      Numeric("Clock", 0, 127, 0, 18),
      Spacer(),
      List("Bit 1", "Bits", kBitItems, 20),
      List("Bit 2", "Bits", kBitItems, 21),
      List("Bit 3", "Bits", kBitItems, 22),
      List("Bit 4", "Bits", kBitItems, 23),
      List("Bit 5", "Bits", kBitItems, 24),
      List("Bit 6", "Bits", kBitItems, 25),
      List("Bit 7", "Bits", kBitItems, 26),
      List("Bit 8", "Bits", kBitItems, 27),
      Spacer(),
      List("FX", "FX", kFxItems, 30),
      List("Wave Type", "Wave Shaping", kWaveTypeItems, 31),
      Spacer(),
      List("Delay Division", "Delay", kDelayDivisionItems, 32),
      List("Delay Feedback", "Delay", kDelayFeedbackItems, 33),
      List("Delay Free Clock", "Delay", kFreeClockItems, 34),
      Spacer(),
      List("Pitch Shift", "Pitch Shift", kPitchShiftItems, 35),
      Spacer(),
      List("Step Filter Mode", "Step Filter", kStepModeItems, 36),
      List("Step Filter Speed", "Step Filter", kStepSpeedItems, 37),
      List("Step Filter Number", "Step Filter", kStepNumberItems, 38),
  };
  return rows;
}

void DefineParam(IEffectParam& param, const DeviceParamRow& row) {
  if (row.items) {
    // The pointer array lasts for this branch only; the text it points to belongs to the row's
    // list.
    std::vector<const char*> labels;
    for (const CCListItem& item : *row.items) labels.push_back(item.label.c_str());
    param.DefineChoice(row.name, row.defaultValue, labels.data(), static_cast<int>(labels.size()), row.label,
                       row.group);
  } else if (row.minimum == 0 && row.maximum == 1) {
    param.DefineSwitch(row.name, row.defaultValue != 0, row.label, row.group);
  } else {
    param.DefineInteger(row.name, row.defaultValue, row.minimum, row.maximum, row.label, row.group);
  }
}

// Counts from what the plug-in already holds: after the 33 rows it adds 25 records, and a second
// call adds none.
void AppendUnconfiguredRecords(IEffectBase& plugin) {
  while (plugin.NumParams() < kRecordCount) plugin.AppendParam();
}

std::unique_ptr<ParamCCHandler> MakeHandler(IEffectBase* plugin, int index, const DeviceParamRow& row) {
  if (row.items) {
    // The upper bound is the number of items, not the last index: Filter Mode gets 0 to 3 for
    // indexes 0 to 2. The handler takes its own copy of the list.
    return std::make_unique<ParamCCHandler>(plugin, index, 0, static_cast<int>(row.items->size()), row.ccNumber,
                                            *row.items);
  }
  // The empty list makes SendCC work from the number itself instead of looking up a label.
  return std::make_unique<ParamCCHandler>(plugin, index, row.minimum, row.maximum, row.ccNumber,
                                          std::vector<CCListItem>());
}

}  // namespace DeviceParameterTable
