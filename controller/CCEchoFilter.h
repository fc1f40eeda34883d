// Tells the plug-in's own CC messages apart when they come back in (a unit or a MIDI route
// that echoes its input, or a loop-back cable): per CC number it remembers the last few values
// sent, and an incoming message with one of them is taken as the echo and forgotten. Without
// this, a late echo of an older value would move a parameter back while the user drags it.
//
// Lock-free and allocation-free: Expect runs wherever messages are queued, TakeEcho on the
// audio thread.
#pragma once

#include <atomic>
#include <cstdint>

class CCEchoFilter {
 public:
  static constexpr int kNumbers = 128;
  static constexpr int kRemembered = 4;  // values per number; older ones are forgotten

  CCEchoFilter() {
    for (auto& slot : expected_) slot.store(kEmptySlots, std::memory_order_relaxed);
  }

  void Expect(std::uint8_t number, std::uint8_t value) {
    std::atomic<std::uint32_t>& slot = expected_[number & 0x7f];
    std::uint32_t old = slot.load(std::memory_order_relaxed);
    while (!slot.compare_exchange_weak(old, old << 8 | (value & 0x7f), std::memory_order_acq_rel)) {
    }
  }

  // True (and forgotten) when the value was expected back for the number.
  bool TakeEcho(std::uint8_t number, std::uint8_t value) {
    std::atomic<std::uint32_t>& slot = expected_[number & 0x7f];
    std::uint32_t old = slot.load(std::memory_order_acquire);
    for (;;) {
      int found = -1;
      // The oldest remembered value first: echoes come back in the order they left.
      for (int i = kRemembered - 1; i >= 0; --i) {
        if (((old >> (8 * i)) & 0xff) == (value & 0x7fu)) {
          found = i;
          break;
        }
      }
      if (found < 0) return false;
      const std::uint32_t cleared = old | 0xffu << (8 * found);
      if (slot.compare_exchange_weak(old, cleared, std::memory_order_acq_rel)) return true;
    }
  }

  void Clear() {
    for (auto& slot : expected_) slot.store(kEmptySlots, std::memory_order_relaxed);
  }

 private:
  static constexpr std::uint32_t kEmptySlots = 0xffffffffu;  // 0xff in a byte: nothing remembered
  std::atomic<std::uint32_t> expected_[kNumbers];
};
