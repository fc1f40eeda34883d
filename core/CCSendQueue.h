// The one outgoing path for the plug-in's own Control Change messages: a bounded, lock-free
// queue that holds at most one waiting message per CC number. A newer value for a number that
// is still waiting replaces the older one in place, so the order of different numbers is kept,
// a fast drag cannot build a backlog, and the queue can never be full (nothing is dropped).
//
// Producers: any thread, any number at once. Consumer: one at a time, chosen by TryBeginDrain
// (the process callback, or the idle fallback when no process call comes).
#pragma once

#include <atomic>
#include <cstdint>

#include "core/IMidiMessage.h"

class CCSendQueue {
 public:
  static constexpr int kNumbers = 128;  // one waiting slot per CC number

  CCSendQueue();

  // [any thread] Queues status, number, value; the number's low 7 bits pick the slot.
  void Push(std::uint8_t status, std::uint8_t number, std::uint8_t value);
  // [any thread] Queues the message only when its number has nothing waiting: a message that
  // could not be delivered goes back without overwriting a newer value.
  void PushUnlessWaiting(std::uint8_t status, std::uint8_t number, std::uint8_t value);
  // [draining thread] The oldest waiting message (offset 0); false when none waits.
  bool Pop(IMidiMessage* message);
  bool Empty() const;

  // Only one thread drains at a time; a thread that finds the queue busy leaves it alone
  // instead of waiting.
  bool TryBeginDrain() { return !draining_.exchange(true, std::memory_order_acquire); }
  void EndDrain() { draining_.store(false, std::memory_order_release); }

 private:
  // Waiting message of a slot: kWaiting | status << 8 | value, or 0 when the slot is free.
  static constexpr std::uint32_t kWaiting = 1u << 16;

  // Order of first arrival, as a ring of slot numbers (bounded multi-producer ring with one
  // sequence counter per cell). Each number is in the ring at most once, so kNumbers cells
  // always suffice.
  struct Cell {
    std::atomic<std::uint32_t> sequence;
    std::uint8_t number;
  };
  void Enqueue(std::uint8_t number);
  bool Dequeue(std::uint8_t* number);

  std::atomic<std::uint32_t> slots_[kNumbers];
  Cell cells_[kNumbers];
  alignas(64) std::atomic<std::uint32_t> enqueuePosition_{0};
  alignas(64) std::atomic<std::uint32_t> dequeuePosition_{0};
  std::atomic<bool> draining_{false};
};
