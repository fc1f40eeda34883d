/*
 * Polls a worker thread's flag about once a millisecond while this thread keeps the plug-in lock.
 */
#include "support/WhilePluginLockHeld.h"

#include <atomic>
#include <chrono>
#include <thread>

#include "core/IEffectBase.h"

bool FinishesWhilePluginLockHeld(IEffectBase& plugin, const std::function<void()>& work) {
  plugin.EnterLock();
  std::atomic<bool> done{false};
  std::thread worker([&] {
    work();
    done = true;
  });
  for (int waited = 0; !done && waited < 10000; ++waited) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  // Read before the lock is released; afterwards, work that had been blocked could finish and
  // count as a success.
  const bool finishedWhileHeld = done;
  plugin.LeaveLock();
  worker.join();
  return finishedWhileHeld;
}
