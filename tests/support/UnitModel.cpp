/*
 * Incoming CC messages update a table by channel and number, while echoes and knob moves both join
 * one queue through Send, which TakeDue empties from the front as the caller's clock reaches each
 * due time.
 */
#include "support/UnitModel.h"

void UnitModel::Receive(const Bytes& message, std::int64_t nowMs) {
  received_.push_back(message);
  if ((message[0] & 0xF0) != 0xB0) return;
  values_[message[0] & 0x0f][message[1] & 0x7f] = message[2] & 0x7f;
  if (echoes_) Send(message, nowMs);
}

void UnitModel::MoveKnob(int channel, int number, int value, std::int64_t nowMs) {
  values_[channel & 0x0f][number & 0x7f] = value & 0x7f;
  Send({static_cast<std::uint8_t>(0xB0 | (channel & 0x0f)), static_cast<std::uint8_t>(number & 0x7f),
        static_cast<std::uint8_t>(value & 0x7f)},
       nowMs);
}

void UnitModel::Send(const Bytes& message, std::int64_t nowMs) {
  // One wire: nothing overtakes what was sent before it.
  std::int64_t due = nowMs + returnDelayMs_;
  // Due times therefore never fall along the queue, which is why TakeDue can look at the front
  // entry alone.
  if (!outgoing_.empty() && outgoing_.back().dueMs > due) due = outgoing_.back().dueMs;
  outgoing_.push_back({due, message});
}

bool UnitModel::TakeDue(std::int64_t nowMs, Bytes* message) {
  if (outgoing_.empty() || outgoing_.front().dueMs > nowMs) return false;
  *message = outgoing_.front().message;
  outgoing_.pop_front();
  return true;
}
