#include "core/CCSendQueue.h"

CCSendQueue::CCSendQueue() {
  for (int i = 0; i < kNumbers; ++i) {
    slots_[i].store(0, std::memory_order_relaxed);
    cells_[i].sequence.store(static_cast<std::uint32_t>(i), std::memory_order_relaxed);
    cells_[i].number = 0;
  }
}

void CCSendQueue::Push(std::uint8_t status, std::uint8_t number, std::uint8_t value) {
  const std::uint8_t slot = number & 0x7f;
  const std::uint32_t packed = kWaiting | static_cast<std::uint32_t>(status) << 8 | value;
  // Whoever turns a free slot into a waiting one puts the number in line; a slot that was
  // already waiting just gets the newer value and keeps its place.
  if (slots_[slot].exchange(packed, std::memory_order_acq_rel) == 0) Enqueue(slot);
}

void CCSendQueue::PushUnlessWaiting(std::uint8_t status, std::uint8_t number, std::uint8_t value) {
  const std::uint8_t slot = number & 0x7f;
  std::uint32_t free = 0;
  const std::uint32_t packed = kWaiting | static_cast<std::uint32_t>(status) << 8 | value;
  if (slots_[slot].compare_exchange_strong(free, packed, std::memory_order_acq_rel)) Enqueue(slot);
}

bool CCSendQueue::Pop(IMidiMessage* message) {
  std::uint8_t slot = 0;
  if (!Dequeue(&slot)) return false;
  // Taken after leaving the line: a value pushed in between is the one sent, and a value
  // pushed after this exchange finds the slot free and lines up again.
  const std::uint32_t packed = slots_[slot].exchange(0, std::memory_order_acq_rel);
  message->offset = 0;
  message->status = static_cast<std::uint8_t>(packed >> 8);
  message->data1 = slot;
  message->data2 = static_cast<std::uint8_t>(packed);
  return true;
}

bool CCSendQueue::Empty() const {
  return enqueuePosition_.load(std::memory_order_acquire) == dequeuePosition_.load(std::memory_order_acquire);
}

void CCSendQueue::Enqueue(std::uint8_t number) {
  std::uint32_t position = enqueuePosition_.load(std::memory_order_relaxed);
  for (;;) {
    Cell& cell = cells_[position % kNumbers];
    const std::uint32_t sequence = cell.sequence.load(std::memory_order_acquire);
    const std::int32_t difference = static_cast<std::int32_t>(sequence - position);
    if (difference == 0) {
      if (enqueuePosition_.compare_exchange_weak(position, position + 1, std::memory_order_relaxed)) {
        cell.number = number;
        cell.sequence.store(position + 1, std::memory_order_release);
        return;
      }
    } else {
      // Another producer took this cell first (the ring itself cannot be full: each number
      // is in it at most once); look again at the current position.
      position = enqueuePosition_.load(std::memory_order_relaxed);
    }
  }
}

bool CCSendQueue::Dequeue(std::uint8_t* number) {
  std::uint32_t position = dequeuePosition_.load(std::memory_order_relaxed);
  for (;;) {
    Cell& cell = cells_[position % kNumbers];
    const std::uint32_t sequence = cell.sequence.load(std::memory_order_acquire);
    const std::int32_t difference = static_cast<std::int32_t>(sequence - (position + 1));
    if (difference == 0) {
      if (dequeuePosition_.compare_exchange_weak(position, position + 1, std::memory_order_relaxed)) {
        *number = cell.number;
        cell.sequence.store(position + kNumbers, std::memory_order_release);
        return true;
      }
    } else if (difference < 0) {
      return false;  // nothing waiting (or a producer is still writing its cell)
    } else {
      position = dequeuePosition_.load(std::memory_order_relaxed);
    }
  }
}
