// The per-thread tally both call counters keep: their wrappers note a call only between
// CallCounter::Start and Stop on the same thread. Plain constants start it, so reading it
// never allocates (the allocator wrappers read it).
#pragma once

namespace CallCounter::Tally {

inline thread_local bool counting = false;
inline thread_local long allocations = 0;
inline thread_local long blockingCalls = 0;

inline void CountAllocation() {
  if (counting) ++allocations;
}
inline void CountBlocking() {
  if (counting) ++blockingCalls;
}

}  // namespace CallCounter::Tally
