// A test double of the outside unit: it applies the CC messages it receives, per channel;
// optionally it echoes each one; its own knobs move when a test says so and send their CC
// messages back. What it sends (echoes and knob moves alike) leaves on one wire in the order it
// was made, each returnDelayMs after it was made.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <vector>

class UnitModel {
 public:
  using Bytes = std::array<std::uint8_t, 3>;

  UnitModel(bool echoes, int returnDelayMs) : echoes_(echoes), returnDelayMs_(returnDelayMs) {
    for (auto& channel : values_) channel.fill(-1);
  }

  // A message from the plug-in reaches the unit at nowMs (ms of the test's clock).
  void Receive(const Bytes& message, std::int64_t nowMs);
  // The unit's own knob for the CC number turns to value on the channel (0..15).
  void MoveKnob(int channel, int number, int value, std::int64_t nowMs);
  // The next message on the way back whose time has come at nowMs; false when none.
  bool TakeDue(std::int64_t nowMs, Bytes* message);
  bool Quiet() const { return outgoing_.empty(); }
  // The value the unit holds for the channel (0..15) and CC number; -1 when it never had one.
  int Value(int channel, int number) const { return values_[channel & 0x0f][number & 0x7f]; }
  const std::vector<Bytes>& Received() const { return received_; }

 private:
  void Send(const Bytes& message, std::int64_t nowMs);

  struct Outgoing {
    std::int64_t dueMs;
    Bytes message;
  };
  bool echoes_;
  int returnDelayMs_;
  std::array<std::array<int, 128>, 16> values_;
  std::deque<Outgoing> outgoing_;
  std::vector<Bytes> received_;
};
