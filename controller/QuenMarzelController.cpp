#include "controller/QuenMarzelController.h"

#include "controller/DeviceParameterTable.h"
#include "controller/ProductIdentity.h"

#include <cstdio>
#include <cstring>


QuenMarzelController::QuenMarzelController(audioMasterCallback host)
    : IEffectVST(host, ProductIdentity::ProductSettings()), hostPortInput_(host, Effect()) {
  DefineDeviceParameters();
  PrepareFollowing();
  followChannel_.store(UnitChannelOf(*this) - 1, std::memory_order_release);
  ccQueue_.SetDepartureListener(this);
  BuildEditor();
  LoadMidiOutputSettings();
}

QuenMarzelController::~QuenMarzelController() {
  midiOutput_.StopForClose();  // its sender tells the listener
  ccQueue_.SetDepartureListener(nullptr);
  handlers_.clear();
}

void QuenMarzelController::DefineDeviceParameters() {
  for (const DeviceParamRow& row : DeviceParameterTable::Rows()) {
    if (row.name) {
      AddDeviceParam(row);
    } else {
      AddSpacerParam();
    }
  }
  DeviceParameterTable::AppendUnconfiguredRecords(*this);
}

int QuenMarzelController::TakeNextIndex() {
  const int index = nextParamIndex_++;
  // The core made a record for every host parameter; a definition beyond them appends one.
  if (index >= NumParams()) AppendParam();
  return index;
}

int QuenMarzelController::AddCCParam(const char* group, const char* name, int minimum, int maximum,
                                     int defaultValue, int ccNumber, const char* label) {
  DeviceParamRow row;
  row.name = name;
  row.group = group;
  row.minimum = minimum;
  row.maximum = maximum;
  row.defaultValue = defaultValue;
  row.ccNumber = ccNumber;
  row.label = label;
  return AddDeviceParam(row);
}

int QuenMarzelController::AddCCListParam(const char* name, const std::vector<CCListItem>& items, int defaultIndex,
                                         const char* label, const char* group, int ccNumber) {
  DeviceParamRow row;
  row.name = name;
  row.group = group;
  row.defaultValue = defaultIndex;
  row.ccNumber = ccNumber;
  row.items = &items;
  row.label = label;
  return AddDeviceParam(row);
}

int QuenMarzelController::AddDeviceParam(const DeviceParamRow& row) {
  const int index = TakeNextIndex();
  DeviceParameterTable::DefineParam(*GetParam(index), row);
  handlers_[index] = DeviceParameterTable::MakeHandler(this, index, row);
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
  // Changed after a followed value the host has not been told yet: the host knows the newer one.
  if (source != kChangeFromTransmit && index >= 0 && index < static_cast<int>(followed_.size()))
    automationOverridden_[static_cast<std::size_t>(index)].store(true, std::memory_order_release);
  followChannel_.store(UnitChannelOf(*this) - 1, std::memory_order_release);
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

bool QuenMarzelController::BlockBoundaryIsQuiet() const {
  // Followed changes wait for the host only while automationPending_ says so: a block boundary
  // that gathers one sets it before the block ends.
  if (anyFollowWaiting_.load(std::memory_order_acquire) || automationPending_.load(std::memory_order_acquire)) return false;
  return !midiOutput_.FollowUnit() || !echoes_.LateMoveDue(EchoNow());
}

void QuenMarzelController::QueueState(bool resetToDefaults) {
  ScopedLock lock(this);
  // The whole state goes in table order, whatever was waiting before it. The queue's consumer
  // is kept out meanwhile (when none is draining now; it never waits for this), so a process
  // call that comes in the middle does not send the first messages alone and the rest a block
  // later: the state leaves back to back.
  const bool holdsDrain = ccQueue_.TryBeginDrain();
  queueingState_ = true;
  for (const auto& entry : handlers_) {
    if (resetToDefaults) {
      IEffectParam* param = GetParam(entry.first);
      param->SetClamped(param->DefaultValue());
    }
    OnParameterChanged(entry.first, kChangeFromTransmit);
  }
  queueingState_ = false;
  if (holdsDrain) ccQueue_.EndDrain();
}

void QuenMarzelController::QueueControlChange(const IMidiMessage& message) {
  // Newer than a message of the unit's that still waits for the plug-in lock.
  followIsWaiting_[message.data1 & 0x7f].store(false, std::memory_order_release);
  if (queueingState_) {
    ccQueue_.PushAtEnd(message.status, message.data1, message.data2);
  } else {
    IEffectVST::QueueControlChange(message);
  }
}

void QuenMarzelController::StopOwnSenders() { midiOutput_.StopForClose(); }

void QuenMarzelController::TransmitState(bool resetToDefaults) {
  QueueState(resetToDefaults);
  SendWaitingMidiIfIdle();
}

void QuenMarzelController::OnStateRestored() {
  // "Transmit on Project/Preset Load" off: the unit keeps what it has (several devices on one
  // port); Transmit Controller State sends the state when the user asks.
  if (midiOutput_.SendOnRestore()) QueueState(false);
}
