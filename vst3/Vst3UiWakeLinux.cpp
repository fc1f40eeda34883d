#include <utility>

#include "vst3/Vst3UiWake.h"

using namespace vst3;

// The timer registered with the host's run loop. Owned here and unregistered before it goes,
// so it counts no references of its own.
struct Vst3UiWake::Platform final : public ITimerHandler {
  tresult QMC_VST3_API queryInterface(const TUID iid, void** obj) override {
    if (!obj) return kInvalidArgument;
    const bool known = SameIid(iid, kFUnknownIid) || SameIid(iid, kITimerHandlerIid);
    *obj = known ? this : nullptr;
    return known ? kResultOk : kNoInterface;
  }
  std::uint32_t QMC_VST3_API addRef() override { return 1; }
  std::uint32_t QMC_VST3_API release() override { return 1; }
  void QMC_VST3_API onTimer() override {  // [UI]
    if (deliver) deliver();
  }

  // Registers with owner's run loop when none is in use yet.
  void Use(FUnknown* owner, bool fromFrame) {
    IRunLoop* loop = nullptr;
    if (runLoop || !owner || owner->queryInterface(kIRunLoopIid.bytes, reinterpret_cast<void**>(&loop)) != kResultOk || !loop)
      return;
    if (loop->registerTimer(this, kTimerMs) != kResultOk) {
      loop->release();
      return;
    }
    runLoop = loop;
    runLoopFromFrame = fromFrame;
  }
  void Unregister() {
    if (!runLoop) return;
    runLoop->unregisterTimer(this);
    runLoop->release();
    runLoop = nullptr;
    runLoopFromFrame = false;
  }

  std::function<void()> deliver;
  IRunLoop* runLoop = nullptr;  // counted while the timer is registered with it
  bool runLoopFromFrame = false;
};

Vst3UiWake::Vst3UiWake() : platform_(new Platform) {}
Vst3UiWake::~Vst3UiWake() { Stop(); }

void Vst3UiWake::Start(FUnknown* context, std::function<void()> deliver) {
  platform_->deliver = std::move(deliver);
  platform_->Use(context, false);
}

void Vst3UiWake::AttachFrame(FUnknown* frame) { platform_->Use(frame, true); }

void Vst3UiWake::DetachFrame() {
  if (platform_->runLoopFromFrame) platform_->Unregister();
}

void Vst3UiWake::Wake() {}  // the timer looks

void Vst3UiWake::Stop() {
  platform_->Unregister();
  platform_->deliver = nullptr;
}
