// The host's copy of what the port sender sent when the output goes to "Both": a bounded
// first-in first-out ring of short messages, one producer (the sender thread) and one
// consumer at a time (the process callback or the idle fallback, chosen by TryBeginDrain).
// Unlike CCSendQueue nothing is merged: each message the port got reaches the host once.
// Lock-free and allocation-free on both sides.
#pragma once

#include <atomic>
#include <cstdint>

#include "core/IMidiMessage.h"

class CCForwardRing {
 public:
  static constexpr std::uint32_t kCapacity = 256;

  // [sender thread] Room for one more: stays true until this thread pushes, as only the
  // consumer moves the head.
  bool HasRoom() const { return tail_.load(std::memory_order_relaxed) - head_.load(std::memory_order_acquire) < kCapacity; }
  // [sender thread] False when the ring is full; the sender waits, never the consumer.
  bool Push(const IMidiMessage& message) {
    const std::uint32_t tail = tail_.load(std::memory_order_relaxed);
    if (tail - head_.load(std::memory_order_acquire) >= kCapacity) return false;
    cells_[tail % kCapacity] = static_cast<std::uint32_t>(message.status) | static_cast<std::uint32_t>(message.data1) << 8 |
                               static_cast<std::uint32_t>(message.data2) << 16;
    tail_.store(tail + 1, std::memory_order_release);
    return true;
  }
  // [draining thread] The oldest message (offset 0); false when none waits.
  bool Pop(IMidiMessage* message) {
    const std::uint32_t head = head_.load(std::memory_order_relaxed);
    if (head == tail_.load(std::memory_order_acquire)) return false;
    const std::uint32_t packed = cells_[head % kCapacity];
    head_.store(head + 1, std::memory_order_release);
    message->offset = 0;
    message->status = static_cast<std::uint8_t>(packed);
    message->data1 = static_cast<std::uint8_t>(packed >> 8);
    message->data2 = static_cast<std::uint8_t>(packed >> 16);
    return true;
  }
  bool Empty() const { return head_.load(std::memory_order_acquire) == tail_.load(std::memory_order_acquire); }

  bool TryBeginDrain() { return !draining_.exchange(true, std::memory_order_acquire); }
  void EndDrain() { draining_.store(false, std::memory_order_release); }

 private:
  std::uint32_t cells_[kCapacity] = {};
  alignas(64) std::atomic<std::uint32_t> head_{0};
  alignas(64) std::atomic<std::uint32_t> tail_{0};
  std::atomic<bool> draining_{false};
};
