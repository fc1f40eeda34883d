/*
 * Passes parameter notices between threads without a lock. A writer stores the value, then its
 * mark, then the waiting flag; the reader goes through them the other way round, so a mark it sees
 * has its value ready.
 */
#include "clap/ClapParamOutbox.h"

bool ClapParamOutbox::Mark(int id, std::uint32_t bit) {
  if (id < 0 || id >= kSlots) return false;
  marks_[id].fetch_or(bit, std::memory_order_acq_rel);
  waiting_.store(true, std::memory_order_release);
  return true;
}

bool ClapParamOutbox::Value(int id, double normalized) {
  if (id < 0 || id >= kSlots) return false;
  values_[id].store(static_cast<float>(normalized), std::memory_order_relaxed);  // published by the mark after it
  return Mark(id, kValue);
}

ClapParamOutbox::Notice ClapParamOutbox::Take(int id) {
  Notice notice;
  if (id < 0 || id >= kSlots) return notice;
  // Reads and clears in one step: a mark set meanwhile is either in this notice or left for the
  // next.
  const std::uint32_t marks = marks_[id].exchange(0, std::memory_order_acq_rel);
  notice.begin = marks & kBegin;
  notice.value = marks & kValue;
  notice.end = marks & kEnd;
  notice.normalized = values_[id].load(std::memory_order_relaxed);
  return notice;
}
