// Shows whether a host call waits for the plug-in lock: the call runs on a thread of its own
// while the test's thread holds the lock, as the editor's thread does for a value change.
#pragma once

#include <functional>

class IEffectBase;

// Runs `work` while this thread holds the plug-in lock, for up to 10 s; true when the work
// finished before the lock was let go. The work always finishes before this returns.
bool FinishesWhilePluginLockHeld(IEffectBase& plugin, const std::function<void()>& work);
