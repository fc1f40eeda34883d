// The plug-in's MIDI beyond the host: where its output goes (MidiOutput.ini), and "Follow the
// Unit", where the unit's own CC messages, coming in, set the device parameters.
#include <cmath>
#include <cstring>

#include "controller/QuenMarzelController.h"
#include "core/TextCopy.h"
#include "gui/GuiScaleFile.h"
#include "gui/IGraphics.h"

void QuenMarzelController::PrepareFollowing() {
  for (int& index : paramOfCC_) index = -1;
  for (const auto& entry : handlers_) {
    const int number = entry.second->CCNumber();
    if (number > 0 && number < kCCNumbers) paramOfCC_[number] = entry.first;
  }
  const std::size_t count = static_cast<std::size_t>(NumParams());
  automationWaiting_.reserve(count);
  automationQueued_.assign(count, 0);
  followed_.assign(count, 0);
  followedValue_.assign(count, 0.0);
}

void QuenMarzelController::LoadMidiOutputSettings() {
  std::string appData;
  if (GetEditor()) GetEditor()->GetAppDataFolder(appData, false);
  midiOutput_.LoadSettings(GuiScaleFile::SettingsFolder(appData, MakerName(), EffectName()));
}

int QuenMarzelController::UnitChannel() {
  for (int i = 0; i < NumParams(); ++i) {
    const IEffectParam* candidate = GetParam(i);
    if (std::strcmp(candidate->Name(), kChannelParamName) == 0) return TruncateToInt(candidate->Value());
  }
  return 1;
}

void QuenMarzelController::QueueUnitMessage(const IMidiMessage& message) {
  if (midiOutput_.FollowUnit()) echoes_.Expect(message.data1, message.data2);
  QueueControlChange(message);
}

void QuenMarzelController::HandleIncomingMidi(const IMidiMessage& message) {
  IEffectVST::HandleIncomingMidi(message);
  if (midiOutput_.FollowUnit()) FollowUnitMessage(message);
}

double QuenMarzelController::FollowedValue(const ParamCCHandler& handler, int ccValue) {
  const std::vector<CCListItem>& items = handler.Items();
  if (!items.empty()) {
    // The item with the nearest CC value; the first of two equally near.
    int nearest = 0;
    for (int i = 1; i < static_cast<int>(items.size()); ++i) {
      if (std::fabs(items[static_cast<std::size_t>(i)].ccValue - ccValue) <
          std::fabs(items[static_cast<std::size_t>(nearest)].ccValue - ccValue))
        nearest = i;
    }
    return nearest;
  }
  if (handler.Low() == 0 && handler.High() == 1) return ccValue >= 64 ? 1.0 : 0.0;  // a switch sends 64 for on
  return ccValue < handler.Low() ? handler.Low() : ccValue > handler.High() ? handler.High() : ccValue;
}

void QuenMarzelController::FollowUnitMessage(const IMidiMessage& message) {
  if ((message.status & 0xF0) != ParamCCHandler::kStatusControlChange) return;
  if ((message.status & 0x0F) != UnitChannel() - 1) return;
  const int number = message.data1 & 0x7f;
  const int index = paramOfCC_[number];
  if (index < 0) return;
  if (echoes_.TakeEcho(static_cast<std::uint8_t>(number), message.data2)) return;  // our own message came back
  IEffectParam* param = GetParam(index);
  const double value = FollowedValue(*HandlerAt(index), message.data2 & 0x7f);
  if (param->Value() == value) return;
  param->SetValue(value);
  followed_[static_cast<std::size_t>(index)] = 1;
  followedValue_[static_cast<std::size_t>(index)] = value;
  if (GetEditor()) GetEditor()->ShowParameterValue(index, value, false);
  if (index < FirstRunParamCount() && !automationQueued_[static_cast<std::size_t>(index)]) {
    automationQueued_[static_cast<std::size_t>(index)] = 1;
    automationWaiting_.push_back(index);  // within the capacity reserved at construction
  }
}

void QuenMarzelController::OnBlockBoundary() {
  for (const int index : automationWaiting_) {
    automationQueued_[static_cast<std::size_t>(index)] = 0;
    NotifyHostOfParameter(index, GetParam(index)->NormalizedValue());
  }
  automationWaiting_.clear();
}
