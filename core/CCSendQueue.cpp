#include "core/CCSendQueue.h"

namespace {
int SlotOf(std::uint8_t status, std::uint8_t number) { return (status & 0x0f) * CCSendQueue::kNumbers + (number & 0x7f); }
std::uint32_t StampOf(std::uint64_t packed) { return static_cast<std::uint32_t>(packed >> 32); }
// Stamps wrap around; the line never holds more than kSlots of them, so the signed difference
// orders them.
bool Earlier(std::uint32_t a, std::uint32_t b) { return static_cast<std::int32_t>(a - b) < 0; }
}  // namespace

CCSendQueue::CCSendQueue() {
  for (auto& slot : slots_) slot.store(0, std::memory_order_relaxed);
  for (auto& word : waitingBits_) word.store(0, std::memory_order_relaxed);
}

void CCSendQueue::Push(std::uint8_t status, std::uint8_t number, std::uint8_t value) {
  Place(status, number, value, Placing::kKeepPlace);
}

void CCSendQueue::PushAtEnd(std::uint8_t status, std::uint8_t number, std::uint8_t value) {
  Place(status, number, value, Placing::kAtEnd);
}

void CCSendQueue::PushUnlessWaiting(std::uint8_t status, std::uint8_t number, std::uint8_t value) {
  Place(status, number, value, Placing::kOnlyIfFree);
}

void CCSendQueue::Place(std::uint8_t status, std::uint8_t number, std::uint8_t value, Placing placing) {
  const int slot = SlotOf(status, number);
  const std::uint64_t message = kWaiting | static_cast<std::uint64_t>(status) << 8 | (value & 0xffu);
  std::uint64_t old = slots_[slot].load(std::memory_order_acquire);
  for (;;) {
    const bool waiting = (old & kWaiting) != 0;
    if (waiting && placing == Placing::kOnlyIfFree) return;
    // A waiting slot that keeps its place keeps its stamp; the mark "shown" always goes: the
    // host has not seen this value.
    const std::uint64_t stamp = waiting && placing == Placing::kKeepPlace
                                    ? old >> 32
                                    : stampCounter_.fetch_add(1, std::memory_order_relaxed);
    const std::uint64_t packed = stamp << 32 | message;
    if (slots_[slot].compare_exchange_weak(old, packed, std::memory_order_acq_rel)) {
      // Whoever turns a free slot into a waiting one marks it in the bitmap. The consumer
      // clears the bit before it frees the slot, so a set bit is never lost.
      if (!waiting) waitingBits_[slot / 64].fetch_or(std::uint64_t{1} << (slot % 64), std::memory_order_acq_rel);
      return;
    }
  }
}

int CCSendQueue::Oldest(bool skipShown) const {
  int oldest = -1;
  std::uint32_t oldestStamp = 0;
  for (int word = 0; word < kWords; ++word) {
    std::uint64_t bits = waitingBits_[word].load(std::memory_order_acquire);
    while (bits != 0) {
      const int bit = __builtin_ctzll(bits);
      bits &= bits - 1;
      const int slot = word * 64 + bit;
      const std::uint64_t packed = slots_[slot].load(std::memory_order_acquire);
      if (!(packed & kWaiting) || (skipShown && (packed & kShown))) continue;
      if (oldest < 0 || Earlier(StampOf(packed), oldestStamp)) {
        oldest = slot;
        oldestStamp = StampOf(packed);
      }
    }
  }
  return oldest;
}

bool CCSendQueue::Pop(IMidiMessage* message) {
  const int slot = Oldest(false);
  if (slot < 0) return false;
  // Bit first, then the slot: a producer that finds the slot free afterwards sets the bit
  // again. A value pushed in between is the one taken.
  waitingBits_[slot / 64].fetch_and(~(std::uint64_t{1} << (slot % 64)), std::memory_order_acq_rel);
  const std::uint64_t packed = slots_[slot].exchange(0, std::memory_order_acq_rel);
  HandOut(packed, slot, message);
  TellListener(*message, (packed & kShown) != 0);
  return true;
}

bool CCSendQueue::TakeToShow(IMidiMessage* message) {
  for (;;) {
    const int slot = Oldest(true);
    if (slot < 0) return false;
    std::uint64_t packed = slots_[slot].load(std::memory_order_acquire);
    if (!(packed & kWaiting) || (packed & kShown)) continue;
    // A producer replacing the value in between makes this fail: look again.
    if (!slots_[slot].compare_exchange_strong(packed, packed | kShown, std::memory_order_acq_rel)) continue;
    HandOut(packed, slot, message);
    return true;
  }
}

void CCSendQueue::Drop(std::uint8_t status, std::uint8_t number) {
  const int slot = SlotOf(status, number);
  std::uint64_t packed = slots_[slot].load(std::memory_order_acquire);
  if (!(packed & kWaiting) || !slots_[slot].compare_exchange_strong(packed, 0, std::memory_order_acq_rel)) return;
  // The slot first, then the bit, then the slot again: a producer that filled the slot in
  // between has set the bit already or will, and a bit cleared after it is set back here.
  const std::uint64_t bit = std::uint64_t{1} << (slot % 64);
  waitingBits_[slot / 64].fetch_and(~bit, std::memory_order_acq_rel);
  if (slots_[slot].load(std::memory_order_acquire) & kWaiting) waitingBits_[slot / 64].fetch_or(bit, std::memory_order_acq_rel);
}

bool CCSendQueue::Waiting(std::uint8_t status, std::uint8_t number) const {
  return (slots_[SlotOf(status, number)].load(std::memory_order_acquire) & kWaiting) != 0;
}

bool CCSendQueue::Empty() const {
  for (const auto& word : waitingBits_)
    if (word.load(std::memory_order_acquire) != 0) return false;
  return true;
}

void CCSendQueue::HandOut(std::uint64_t packed, int slot, IMidiMessage* message) {
  message->offset = 0;
  message->status = static_cast<std::uint8_t>(packed >> 8);
  message->data1 = static_cast<std::uint8_t>(slot % kNumbers);
  message->data2 = static_cast<std::uint8_t>(packed);
}

void CCSendQueue::ShownMessageTaken(const IMidiMessage& message) { TellListener(message, false); }

void CCSendQueue::TellListener(const IMidiMessage& message, bool repeat) {
  CCDepartureListener* listener = listener_.load(std::memory_order_acquire);
  if (listener) listener->Departed(message.status, message.data1, message.data2, repeat);
}
