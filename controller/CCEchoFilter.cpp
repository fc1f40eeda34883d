#include "controller/CCEchoFilter.h"

std::uint64_t CCEchoFilter::Pack(int channel, int value, std::uint32_t order, std::int64_t nowMs) {
  return kUsed | static_cast<std::uint64_t>(channel & 0x0f) << 2 |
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

int CCEchoFilter::Find(const std::atomic<std::uint64_t>* row, int channel, int value, std::int64_t nowMs, bool oldest,
                       std::uint64_t* found) {
  int index = -1;
  for (int i = 0; i < kKept; ++i) {
    const std::uint64_t entry = row[i].load(std::memory_order_acquire);
    if (!Matches(entry, channel, nowMs) || ValueOf(entry) != value) continue;
    if (index < 0 || (oldest ? Before(entry, *found) : Before(*found, entry))) {
      index = i;
      *found = entry;
    }
  }
  return index;
}

void CCEchoFilter::Forget(std::atomic<std::uint64_t>& slot, std::uint64_t entry) {
  slot.compare_exchange_strong(entry, 0, std::memory_order_acq_rel);
}

std::uint64_t CCEchoFilter::PackTentative(int channel, int value, std::int64_t untilMs) {
  return kUsed | static_cast<std::uint64_t>(channel & 0x0f) << 2 | static_cast<std::uint64_t>(value & 0x7f) << 6 |
         static_cast<std::uint64_t>(static_cast<std::uint32_t>(untilMs)) << 32;
}

void CCEchoFilter::DropTentative(int number, int channel) {
  std::uint64_t tentative = tentative_[number].load(std::memory_order_acquire);
  if ((tentative & kUsed) && static_cast<int>(tentative >> 2 & 0x0f) == channel)
    tentative_[number].compare_exchange_strong(tentative, 0, std::memory_order_acq_rel);
}

void CCEchoFilter::Expect(std::uint8_t status, std::uint8_t number, std::uint8_t value, std::int64_t nowMs, bool repeat) {
  const int channel = status & 0x0f;
  const int v = value & 0x7f;
  std::atomic<std::uint64_t>* row = entries_[number & 0x7f];
  // Sent after the unit's message: the unit has this value now, whatever that message was.
  DropTentative(number & 0x7f, channel);
  if (repeat) {
    // The same message left once before, shown to a host that may have dropped it: its echo may
    // come or not. This one is expected as a message of its own.
    std::uint64_t newest = 0;
    const int found = Find(row, channel, v, nowMs, false, &newest);
    if (found >= 0) row[found].compare_exchange_strong(newest, newest | kOptional, std::memory_order_acq_rel);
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
  row[pick].store(Pack(channel, v, nextOrder_.fetch_add(1, std::memory_order_relaxed), nowMs),
                  std::memory_order_release);
}

bool CCEchoFilter::TakeEcho(std::uint8_t status, std::uint8_t number, std::uint8_t value, std::int64_t nowMs) {
  const int channel = status & 0x0f;
  const int v = value & 0x7f;
  std::atomic<std::uint64_t>* row = entries_[number & 0x7f];
  std::uint64_t echo = 0;
  const int found = Find(row, channel, v, nowMs, true, &echo);
  // No echo: a move of the unit, which every message sent before it reached first. An echo:
  // those that left before it are not coming back.
  for (int i = 0; i < kKept; ++i) {
    const std::uint64_t entry = row[i].load(std::memory_order_acquire);
    if (i != found && Matches(entry, channel, nowMs) && (found < 0 || Before(entry, echo))) Forget(row[i], entry);
  }
  if (found < 0) {
    DropTentative(number & 0x7f, channel);
    return false;
  }
  Forget(row[found], echo);
  // Newer messages of other values still expected: this may be the unit's knob rather than an
  // echo, until their echoes come or their window runs out.
  std::int64_t newestMs = -1;
  for (int i = 0; i < kKept; ++i) {
    const std::uint64_t entry = row[i].load(std::memory_order_acquire);
    if (Matches(entry, channel, nowMs) && !(entry & kOptional) && ValueOf(entry) != v && Before(echo, entry))
      newestMs = static_cast<std::int64_t>(static_cast<std::uint32_t>(entry >> 32));
  }
  if (newestMs < 0) {
    DropTentative(number & 0x7f, channel);
  } else {
    // The window of the newest expectation, in the clock's low 32 bits like the entries.
    const std::int64_t untilMs = nowMs + static_cast<std::int32_t>(static_cast<std::uint32_t>(newestMs) -
                                                                   static_cast<std::uint32_t>(nowMs)) + kWindowMs;
    tentative_[number & 0x7f].store(PackTentative(channel, v, untilMs), std::memory_order_release);
  }
  return true;
}

bool CCEchoFilter::TakeLateMove(std::int64_t nowMs, std::uint8_t* status, std::uint8_t* number, std::uint8_t* value) {
  for (int n = 0; n < kNumbers; ++n) {
    std::uint64_t tentative = tentative_[n].load(std::memory_order_acquire);
    if (!Due(tentative, nowMs)) continue;
    if (!tentative_[n].compare_exchange_strong(tentative, 0, std::memory_order_acq_rel)) continue;
    *status = static_cast<std::uint8_t>(0xB0 | (tentative >> 2 & 0x0f));
    *number = static_cast<std::uint8_t>(n);
    *value = static_cast<std::uint8_t>(tentative >> 6 & 0x7f);
    return true;
  }
  return false;
}

bool CCEchoFilter::LateMoveDue(std::int64_t nowMs) const {
  for (const auto& slot : tentative_)
    if (Due(slot.load(std::memory_order_acquire), nowMs)) return true;
  return false;
}

int CCEchoFilter::Waiting(std::uint8_t status, std::uint8_t number, std::int64_t nowMs) const {
  int count = 0;
  for (const auto& slot : entries_[number & 0x7f]) {
    const std::uint64_t entry = slot.load(std::memory_order_acquire);
    if (Matches(entry, status & 0x0f, nowMs)) ++count;
  }
  return count;
}

void CCEchoFilter::Clear() {
  for (auto& row : entries_)
    for (auto& slot : row) slot.store(0, std::memory_order_relaxed);
  for (auto& slot : tentative_) slot.store(0, std::memory_order_relaxed);
}
