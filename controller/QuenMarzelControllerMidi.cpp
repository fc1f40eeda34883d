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
  followedNormalized_.assign(count, 0.0);
  automationOverridden_ = std::make_unique<std::atomic<bool>[]>(count);
  for (std::size_t i = 0; i < count; ++i) automationOverridden_[i].store(false, std::memory_order_relaxed);
}

std::int64_t QuenMarzelController::EchoNow() const {
  const EchoClock clock = echoClock_.load(std::memory_order_acquire);
  return clock ? clock() : static_cast<std::int64_t>(GetTickCount64());
}

void QuenMarzelController::LoadMidiOutputSettings() {
  std::string appData;
  if (Editor()) Editor()->GetAppDataFolder(appData, false);
  midiOutput_.LoadSettings(GuiScaleFile::SettingsFolder(appData, MakerName(), EffectName()));
}

void QuenMarzelController::Departed(std::uint8_t status, std::uint8_t number, std::uint8_t value, bool repeat) {
  // Remembered as it leaves, not as it is queued: the queue merges values, and only the ones
  // that left can come back.
  if (midiOutput_.FollowUnit()) echoes_.Expect(status, number, value, EchoNow(), repeat);
}

void QuenMarzelController::HandleIncomingMidi(const IMidiMessage& message) {
  IEffectVST::HandleIncomingMidi(message);
  if (!midiOutput_.FollowUnit() || (message.status & 0xF0) != ParamCCHandler::kStatusControlChange) return;
  // Only the unit's channel is kept: a message on another channel must not take the place of
  // the unit's while it waits for the plug-in lock.
  if ((message.status & 0x0F) != followChannel_.load(std::memory_order_acquire)) return;
  const int number = message.data1 & 0x7f;
  followWaiting_[number] = message;
  followIsWaiting_[number].store(true, std::memory_order_release);
  anyFollowWaiting_ = true;
  FollowWaitingMessages();
}

void QuenMarzelController::FollowWaitingMessages() {
  if (!anyFollowWaiting_ || !TryEnterLock()) return;
  for (int number = 0; number < kCCNumbers; ++number) {
    if (!followIsWaiting_[number].exchange(false, std::memory_order_acq_rel)) continue;
    FollowUnitMessage(followWaiting_[number]);
  }
  anyFollowWaiting_ = false;
  LeaveLock();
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
  if ((message.status & 0x0F) != UnitChannelOf(*this) - 1) return;
  const int number = message.data1 & 0x7f;
  const int index = paramOfCC_[number];
  if (index < 0) return;
  if (echoes_.TakeEcho(message.status, static_cast<std::uint8_t>(number), message.data2, EchoNow())) return;  // our own
  ApplyUnitValue(index, message);
}

void QuenMarzelController::FollowLateMoves() {
  if (!echoes_.LateMoveDue(EchoNow()) || !TryEnterLock()) return;  // the next block looks again
  IMidiMessage message;
  while (echoes_.TakeLateMove(EchoNow(), &message.status, &message.data1, &message.data2)) {
    const int index = paramOfCC_[message.data1 & 0x7f];
    // A change made since, still on its way or waiting for the lock, is newer than the move.
    if (index < 0 || (message.status & 0x0F) != UnitChannelOf(*this) - 1 ||
        ccQueue_.Waiting(message.status, message.data1) || IsDeferred(index))
      continue;
    ApplyUnitValue(index, message);
  }
  LeaveLock();
}

void QuenMarzelController::ApplyUnitValue(int index, const IMidiMessage& message) {
  // The unit's value is the newest for its CC: what still waits to go to it, or for the plug-in
  // lock as a host value, is older and must not overwrite it.
  ccQueue_.Drop(message.status, message.data1);
  // A host value that waited for the lock is dropped: the host is told the unit's, even when
  // the plug-in already holds it.
  const bool hostValueDropped = IsDeferred(index);
  ForgetDeferredValue(index);
  IEffectParam* param = GetParam(index);
  const double value = FollowedValue(*HandlerAt(index), message.data2 & 0x7f);
  if (param->Value() == value && !hostValueDropped) return;
  param->SetValue(value);
  automationOverridden_[static_cast<std::size_t>(index)].store(false, std::memory_order_release);
  followed_[static_cast<std::size_t>(index)] = 1;
  followedValue_[static_cast<std::size_t>(index)] = value;
  followedNormalized_[static_cast<std::size_t>(index)] = param->NormalizedValue();
  if (GetEditor()) GetEditor()->ShowParameterValue(index, value, false);
  if (index < FirstRunParamCount() && !automationQueued_[static_cast<std::size_t>(index)]) {
    automationQueued_[static_cast<std::size_t>(index)] = 1;
    automationWaiting_.push_back(index);  // within the capacity reserved at construction
  }
}

void QuenMarzelController::OnBlockBoundary() {
  FollowWaitingMessages();
  if (midiOutput_.FollowUnit()) FollowLateMoves();
  if (!automationWaiting_.empty()) automationPending_.store(true, std::memory_order_release);
}

void QuenMarzelController::AfterLocksReleased() {
  IEffectVST::AfterLocksReleased();
  if (!automationPending_.load(std::memory_order_acquire)) return;
  struct Told {
    int index;
    double normalized;
  };
  Told told[kMaxDeferredParams];
  int count = 0;
  {
    // A call holding the audio lock right now ends with this too, and tells them then.
    if (!TryLockAudio()) return;
    automationPending_.store(false, std::memory_order_release);
    for (const int index : automationWaiting_) {
      automationQueued_[static_cast<std::size_t>(index)] = 0;
      // The host set a newer value meanwhile (applied, or still waiting for the lock).
      if (automationOverridden_[static_cast<std::size_t>(index)].exchange(false, std::memory_order_acq_rel) ||
          IsDeferred(index))
        continue;
      if (count < kMaxDeferredParams) told[count++] = {index, followedNormalized_[static_cast<std::size_t>(index)]};
    }
    automationWaiting_.clear();
    UnlockAudio();
  }
  // No lock held: a host that answers with setParameter on this thread, while another of its
  // threads waits for the audio lock under the plug-in lock, waits for nothing.
  for (int i = 0; i < count; ++i) NotifyHostOfParameter(told[i].index, told[i].normalized);
}
