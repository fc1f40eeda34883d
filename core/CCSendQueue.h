// The one outgoing path for the plug-in's own Control Change messages: a bounded, lock-free
// queue that holds at most one waiting message per channel and CC number. A newer value for a
// channel and number that is still waiting replaces the older one in place, so the order of
// different messages is kept, a fast drag cannot build a backlog, and the queue can never be
// full (nothing is dropped). Keying by channel as well keeps a message still waiting for the
// old channel after a "MIDI Channel" change from being replaced by one for the new channel.
//
// A message counts as delivered only once it has been popped (handed to the host inside a
// process call, or sent to a port). The idle path may show waiting messages to the host
// outside a process call (TakeToShow): they stay in the queue, marked as shown so that they are
// not shown again, and the next Pop still returns them. A newer value clears the mark. The
// unit's own newer value takes a waiting message back (Drop).
//
// Producers: any thread, any number at once. Consumer: one at a time, chosen by TryBeginDrain
// (the process callback, the idle path, or a port sender).
#pragma once

#include <atomic>
#include <cstdint>

#include "core/IMidiMessage.h"

// Told of every message as it leaves the queue (popped or shown), on the consumer's thread.
// repeat: the same message was shown before and leaves again now (one departure, not two).
class CCDepartureListener {
 public:
  virtual void Departed(std::uint8_t status, std::uint8_t number, std::uint8_t value, bool repeat) = 0;

 protected:
  ~CCDepartureListener() = default;
};

class CCSendQueue {
 public:
  static constexpr int kNumbers = 128;
  static constexpr int kChannels = 16;
  static constexpr int kSlots = kNumbers * kChannels;  // one waiting slot per channel and number

  CCSendQueue();

  // [any thread] Queues status, number, value; the status's channel and the number's low 7
  // bits pick the slot. A slot already waiting keeps its place in line.
  void Push(std::uint8_t status, std::uint8_t number, std::uint8_t value);
  // [any thread] As Push, but the message goes to the end of the line even when its slot was
  // waiting: a sequence pushed this way leaves in the order it was pushed.
  void PushAtEnd(std::uint8_t status, std::uint8_t number, std::uint8_t value);
  // [any thread] Queues the message only when its slot has nothing waiting: a message that
  // could not be delivered goes back without overwriting a newer value.
  void PushUnlessWaiting(std::uint8_t status, std::uint8_t number, std::uint8_t value);
  // [draining thread] The oldest waiting message (offset 0), shown or not; false when none waits.
  bool Pop(IMidiMessage* message);
  // [draining thread] The oldest waiting message not yet shown, now marked shown (it stays
  // waiting); false when every waiting message has been shown. The listener is not told: a
  // host may drop what it is shown, so the caller tells it (ShownMessageTaken) once the host
  // has said it took the message.
  bool TakeToShow(IMidiMessage* message);
  // [draining thread] A message from TakeToShow left: the host took it.
  void ShownMessageTaken(const IMidiMessage& message);
  // [any thread] Takes back what waits for the status's channel and the number, shown or not:
  // the unit reported a newer value for it. A value pushed at the same moment may stay.
  void Drop(std::uint8_t status, std::uint8_t number);
  // [any thread] True while a message for the status's channel and the number waits.
  bool Waiting(std::uint8_t status, std::uint8_t number) const;
  bool Empty() const;
  // [any thread] True while a waiting message has not been shown yet.
  bool WaitsUnshown() const { return Oldest(true) >= 0; }

  // [before any consumer runs] Told of every message as it leaves; null for none.
  void SetDepartureListener(CCDepartureListener* listener) { listener_.store(listener, std::memory_order_release); }

  // Only one thread drains at a time; a thread that finds the queue busy leaves it alone
  // instead of waiting.
  bool TryBeginDrain() { return !draining_.exchange(true, std::memory_order_acquire); }
  void EndDrain() { draining_.store(false, std::memory_order_release); }

 private:
  // A slot: stamp << 32 | kShown? | kWaiting | status << 8 | value, or 0 when free. The stamp
  // is the order in line (taken from stampCounter_ when the slot lines up).
  static constexpr std::uint64_t kWaiting = 1u << 16;
  static constexpr std::uint64_t kShown = 1u << 17;
  static constexpr int kWords = kSlots / 64;

  enum class Placing { kKeepPlace, kAtEnd, kOnlyIfFree };
  void Place(std::uint8_t status, std::uint8_t number, std::uint8_t value, Placing placing);
  // The waiting slot with the lowest stamp (shown ones skipped when asked); -1 when none.
  int Oldest(bool skipShown) const;
  // Fills message from a taken slot.
  static void HandOut(std::uint64_t packed, int slot, IMidiMessage* message);
  void TellListener(const IMidiMessage& message, bool repeat);

  std::atomic<std::uint64_t> slots_[kSlots];
  std::atomic<std::uint64_t> waitingBits_[kWords];  // a set bit: that slot may be waiting
  std::atomic<std::uint32_t> stampCounter_{0};
  std::atomic<CCDepartureListener*> listener_{nullptr};
  std::atomic<bool> draining_{false};
};
