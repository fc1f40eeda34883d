// The gate every host call passes: the effect record the host holds, the instance it leads to,
// the number of users and the closing flag live in one block that outlives the instance. A
// call counts itself in on the block before it reads anything else, so effClose, which turns
// new calls away and waits until it is the only user left, can never miss one that has begun
// counting. Whoever leaves last (effClose or the last call turned away) frees the block.
#pragma once

#include <atomic>
#include <cstddef>
#include <type_traits>

#include "vst/VstAbi.h"

class IEffectVST;

struct CallGateBlock {
  AEffect effect = {};                  // first: the host's AEffect* is the block's address
  std::atomic<IEffectVST*> plugin{nullptr};
  std::atomic<int> users{1};            // the instance, plus every call counted in
  std::atomic<bool> closing{false};

  static CallGateBlock* FromEffect(AEffect* effect) { return reinterpret_cast<CallGateBlock*>(effect); }
  // The last user frees the block.
  void Release() {
    if (users.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
  }
};
static_assert(std::is_standard_layout<CallGateBlock>::value, "the effect record must sit at the block's address");
static_assert(offsetof(CallGateBlock, effect) == 0, "the effect record must sit at the block's address");

// [test only] Null unless a test sets it, so the product pays one load and a branch that
// always goes the same way. When set, a call runs it on its own thread right after counting
// itself in on the block and before it reads the closing flag or the instance: the one moment
// effClose must never miss. The hook may block but must not call into the plug-in. Set it
// before the threads that use it start and clear it after they have been joined.
using CallGatePauseHook = void (*)(const CallGateBlock& block);
inline CallGatePauseHook callGatePauseHook = nullptr;

// Counts a host call as in flight for its whole duration; once effClose has begun, new calls
// find no plug-in and do nothing.
class CallGate {
 public:
  explicit CallGate(AEffect* effect);
  ~CallGate();
  CallGate(const CallGate&) = delete;
  CallGate& operator=(const CallGate&) = delete;
  IEffectVST* Plugin() const { return plugin_; }

 private:
  CallGateBlock* block_ = nullptr;
  IEffectVST* plugin_ = nullptr;
};
