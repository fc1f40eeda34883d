// The parameter changes the controller made itself outside a process call (an editor drag,
// Follow the Unit while the host is not processing, a loaded file), kept until the host takes
// them: in the next process call or in params flush. One slot per parameter, so it never fills;
// a slot holds the newest value and whether a gesture began or ended since the last take.
#pragma once

#include <atomic>
#include <cstdint>

class ClapParamOutbox {
 public:
  static constexpr int kSlots = 33;  // the seam's parameter ids

  // What one slot held when taken.
  struct Notice {
    bool begin = false;
    bool value = false;
    bool end = false;
    double normalized = 0.0;
  };

  // [any thread] Each returns false for an id out of range.
  bool Begin(int id) { return Mark(id, kBegin); }
  bool Value(int id, double normalized);
  bool End(int id) { return Mark(id, kEnd); }
  bool Waiting() const { return waiting_.load(std::memory_order_acquire); }

  // [one thread at a time: the host's process or flush] Empties the slot of id.
  Notice Take(int id);
  // Marks the outbox empty before the slots are taken, so a change made while they are taken
  // sets it again.
  void StartTaking() { waiting_.store(false, std::memory_order_release); }

 private:
  enum : std::uint32_t { kBegin = 1, kValue = 2, kEnd = 4 };
  bool Mark(int id, std::uint32_t bit);

  std::atomic<std::uint32_t> marks_[kSlots] = {};
  std::atomic<float> values_[kSlots] = {};  // normalized, as the seam keeps them
  std::atomic<bool> waiting_{false};
};
