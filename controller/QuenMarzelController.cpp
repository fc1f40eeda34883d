#include "controller/QuenMarzelController.h"

#include "controller/ProductIdentity.h"

#include <cstdio>
#include <cstring>

namespace {

// The unit's own CC values for the settings of each list; not evenly spaced.
const std::vector<CCListItem> kBypassItems = {{"OFF", 1}, {"ON", 65}};
const std::vector<CCListItem> kFilterModeItems = {{"LP", 0}, {"BP", 43}, {"HP", 85}};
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
}  // namespace

QuenMarzelController::QuenMarzelController(audioMasterCallback host)
    : IEffectVST(host, ProductIdentity::ProductSettings()) {
  DefineDeviceParameters();
  PrepareFollowing();
  BuildEditor();
  LoadMidiOutputSettings();
}

QuenMarzelController::~QuenMarzelController() { handlers_.clear(); }

void QuenMarzelController::DefineDeviceParameters() {
  AddCCParam("Global", "MIDI Channel", 1, 16, 1, 0, "");
  AddSpacerParam();
  AddCCListParam("Bypass", kBypassItems, 0, "", "Global", 28);
  AddSpacerParam();
  AddCCListParam("Filter Mode", kFilterModeItems, 0, "", "Filter", 29);
  AddSpacerParam();
  AddCCParam("Global", "Drive", 0, 127, 0, 14, "");
  AddCCParam("Global", "Naked", 0, 127, 0, 15, "");
  AddCCParam("Global", "Dressed", 0, 127, 0, 16, "");
  AddCCParam("Global", "Q", 0, 127, 0, 17, "");
  AddCCParam("Global", "Clock", 0, 127, 0, 18, "");
  AddSpacerParam();
  for (int bit = 1; bit <= 8; ++bit) {
    char name[IEffectParam::kTextSize];
    std::snprintf(name, sizeof(name), "Bit %d", bit);
    AddCCListParam(name, kBitItems, 0, "", "Bits", 19 + bit);
  }
  AddSpacerParam();
  AddCCListParam("FX", kFxItems, 0, "", "FX", 30);
  AddCCListParam("Wave Type", kWaveTypeItems, 0, "", "Wave Shaping", 31);
  AddSpacerParam();
  AddCCListParam("Delay Division", kDelayDivisionItems, 0, "", "Delay", 32);
  AddCCListParam("Delay Feedback", kDelayFeedbackItems, 0, "", "Delay", 33);
  AddCCListParam("Delay Free Clock", kFreeClockItems, 0, "", "Delay", 34);
  AddSpacerParam();
  AddCCListParam("Pitch Shift", kPitchShiftItems, 0, "", "Pitch Shift", 35);
  AddSpacerParam();
  AddCCListParam("Step Filter Mode", kStepModeItems, 0, "", "Step Filter", 36);
  AddCCListParam("Step Filter Speed", kStepSpeedItems, 0, "", "Step Filter", 37);
  AddCCListParam("Step Filter Number", kStepNumberItems, 0, "", "Step Filter", 38);
}

int QuenMarzelController::TakeNextIndex() {
  const int index = nextParamIndex_++;
  // The core made a record for every host parameter; a definition beyond them appends one.
  if (index >= NumParams()) AppendParam();
  return index;
}

int QuenMarzelController::AddCCParam(const char* group, const char* name, int minimum, int maximum,
                                     int defaultValue, int ccNumber, const char* label) {
  const int index = TakeNextIndex();
  IEffectParam* param = GetParam(index);
  if (minimum == 0 && maximum == 1) {
    param->DefineSwitch(name, defaultValue != 0, label, group);
  } else {
    param->DefineInteger(name, defaultValue, minimum, maximum, label, group);
  }
  handlers_[index] = std::make_unique<ParamCCHandler>(this, index, minimum, maximum, ccNumber, std::vector<CCListItem>());
  return index;
}

int QuenMarzelController::AddCCListParam(const char* name, const std::vector<CCListItem>& items, int defaultIndex,
                                         const char* label, const char* group, int ccNumber) {
  const int index = TakeNextIndex();
  std::vector<const char*> labels;
  for (const CCListItem& item : items) labels.push_back(item.label.c_str());
  GetParam(index)->DefineChoice(name, defaultIndex, labels.data(), static_cast<int>(labels.size()), label, group);
  const int count = static_cast<int>(items.size());
  handlers_[index] = std::make_unique<ParamCCHandler>(this, index, 0, count, ccNumber, items);
  return index;
}

void QuenMarzelController::AddSpacerParam() { TakeNextIndex(); }

const ParamCCHandler* QuenMarzelController::HandlerAt(int index) const {
  const auto found = handlers_.find(index);
  return found == handlers_.end() ? nullptr : found->second.get();
}

void QuenMarzelController::OnParameterChanged(int index, IParamChangeSource source) {
  ScopedLock lock(this);
  if (index >= 0 && index < static_cast<int>(followed_.size()) && followed_[static_cast<std::size_t>(index)]) {
    followed_[static_cast<std::size_t>(index)] = 0;
    // The host handing back the value the unit just set (after audioMasterAutomate) is no
    // change for the unit: sending it would echo the unit's own message.
    const IEffectParam* param = GetParam(index);
    if (source == kChangeFromHost && param->Value() == followedValue_[static_cast<std::size_t>(index)]) return;
  }
  const auto found = handlers_.find(index);
  if (found != handlers_.end()) found->second->SendCC(source);
}

void QuenMarzelController::ProcessAudio(double** inputs, double** outputs, int frames) {
  if (!inputs || !outputs || frames <= 0) return;
  const int channels = NumInputs() < NumOutputs() ? NumInputs() : NumOutputs();
  for (int c = 0; c < channels && c < 2; ++c) {
    const double* in = inputs[c];
    double* out = outputs[c];
    if (in && out && in != out) std::memcpy(out, in, sizeof(double) * static_cast<std::size_t>(frames));
  }
}

bool QuenMarzelController::ProcessAudioSingle(float** inputs, float** outputs, int frames) {
  if (NumInputs() != NumOutputs() || NumInputs() > 2) return false;  // the double path silences the rest
  for (int c = 0; c < NumInputs(); ++c) {
    const float* in = inputs[c];
    float* out = outputs[c];
    if (in && out && in != out) std::memcpy(out, in, sizeof(float) * static_cast<std::size_t>(frames));
  }
  return true;
}

void QuenMarzelController::QueueState(bool resetToDefaults) {
  ScopedLock lock(this);
  for (const auto& entry : handlers_) {
    if (resetToDefaults) {
      IEffectParam* param = GetParam(entry.first);
      param->SetClamped(param->DefaultValue());
    }
    OnParameterChanged(entry.first, kTransmit);
  }
}

void QuenMarzelController::TransmitState(bool resetToDefaults) {
  QueueState(resetToDefaults);
  SendWaitingMidiIfIdle();
}

void QuenMarzelController::OnStateRestored() { QueueState(false); }
