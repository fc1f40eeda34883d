// Starting and stopping the count on a thread, the same on every target.
#include "tools/hostcheck/CallCounter.h"

#include "tools/hostcheck/CallCounterTally.h"

namespace CallCounter {

void Start() {
  Tally::allocations = 0;
  Tally::blockingCalls = 0;
  Tally::counting = true;
}

Counts Stop() {
  Tally::counting = false;
  return Counts{Tally::allocations, Tally::blockingCalls};
}

}  // namespace CallCounter
