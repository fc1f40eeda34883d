#include "controller/CCEchoFilter.h"

std::uint64_t CCEchoFilter::Pack(int channel, int value, std::uint32_t order, std::int64_t nowMs, bool twice) {
  return kUsed | (twice ? kTwice : 0) | static_cast<std::uint64_t>(channel & 0x0f) << 2 |
         static_cast<std::uint64_t>(value & 0x7f) << 6 | static_cast<std::uint64_t>(order & 0xffffu) << 16 |
         static_cast<std::uint64_t>(static_cast<std::uint32_t>(nowMs)) << 32;
}

bool CCEchoFilter::Matches(std::uint64_t entry, int channel, std::int64_t nowMs) {
  if (!(entry & kUsed)) return false;
  if (channel >= 0 && static_cast<int>(entry >> 2 & 0x0f) != channel) return false;
  // The time's low 32 bits: the difference is right for 24 days either way.
  const std::int32_t age = static_cast<std::int32_t>(static_cast<std::uint32_t>(nowMs) - static_cast<std::uint32_t>(entry >> 32));
  return age <= kWindowMs;
}

void CCEchoFilter::Forget(std::atomic<std::uint64_t>& slot, std::uint64_t entry) {
  slot.compare_exchange_strong(entry, 0, std::memory_order_acq_rel);
}

void CCEchoFilter::Expect(std::uint8_t status, std::uint8_t number, std::uint8_t value, std::int64_t nowMs, bool repeat) {
  const int channel = status & 0x0f;
  const int v = value & 0x7f;
  std::atomic<std::uint64_t>* row = entries_[number & 0x7f];
  if (repeat) {
    // The newest expectation of the same message: it may now come back twice.
    int found = -1;
    std::uint64_t newest = 0;
    for (int i = 0; i < kKept; ++i) {
      const std::uint64_t entry = row[i].load(std::memory_order_acquire);
      if (Matches(entry, channel, nowMs) && ValueOf(entry) == v && (found < 0 || Before(newest, entry))) {
        found = i;
        newest = entry;
      }
    }
    // Taken back already (its echo came): this one goes to the unit again, and comes back again.
    if (found >= 0 &&
        row[found].compare_exchange_strong(newest, Pack(channel, v, OrderOf(newest), nowMs, true), std::memory_order_acq_rel))
      return;
  }
  // A free or run-out entry, else the oldest one.
  int pick = -1;
  std::uint64_t oldest = 0;
  for (int i = 0; i < kKept; ++i) {
    const std::uint64_t entry = row[i].load(std::memory_order_acquire);
    if (!Matches(entry, -1, nowMs)) {
      pick = i;
      break;
    }
    if (pick < 0 || Before(entry, oldest)) {
      pick = i;
      oldest = entry;
    }
  }
  row[pick].store(Pack(channel, v, nextOrder_.fetch_add(1, std::memory_order_relaxed), nowMs, false),
                  std::memory_order_release);
}

bool CCEchoFilter::TakeEcho(std::uint8_t status, std::uint8_t number, std::uint8_t value, std::int64_t nowMs) {
  const int channel = status & 0x0f;
  const int v = value & 0x7f;
  std::atomic<std::uint64_t>* row = entries_[number & 0x7f];
  int found = -1;
  std::uint64_t echo = 0;
  for (int i = 0; i < kKept; ++i) {
    const std::uint64_t entry = row[i].load(std::memory_order_acquire);
    if (Matches(entry, channel, nowMs) && ValueOf(entry) == v && (found < 0 || Before(entry, echo))) {
      found = i;
      echo = entry;
    }
  }
  // No echo: a move of the unit, which every message sent before it reached first. An echo:
  // those that left before it are not coming back.
  for (int i = 0; i < kKept; ++i) {
    const std::uint64_t entry = row[i].load(std::memory_order_acquire);
    if (i != found && Matches(entry, channel, nowMs) && (found < 0 || Before(entry, echo))) Forget(row[i], entry);
  }
  if (found < 0) return false;
  if (echo & kTwice) {
    if (row[found].compare_exchange_strong(echo, echo & ~kTwice, std::memory_order_acq_rel)) return true;
  }
  Forget(row[found], echo);
  return true;
}

int CCEchoFilter::Waiting(std::uint8_t status, std::uint8_t number, std::int64_t nowMs) const {
  int count = 0;
  for (const auto& slot : entries_[number & 0x7f]) {
    const std::uint64_t entry = slot.load(std::memory_order_acquire);
    if (Matches(entry, status & 0x0f, nowMs)) count += (entry & kTwice) ? 2 : 1;
  }
  return count;
}

void CCEchoFilter::Clear() {
  for (auto& row : entries_)
    for (auto& slot : row) slot.store(0, std::memory_order_relaxed);
}
