/*
 * Turns the host's run loop into one callback: a ready descriptor calls it with false, the timer
 * with true. Use has to succeed first, because WatchFd and StartTimer return false until a run
 * loop is held. Handlers are registered as raw pointers while the objects stay owned here, so each
 * removal tells the run loop before the handler is freed.
 */
#include "vst3/Vst3EditorLoop.h"

#include <algorithm>
#include <utility>

using namespace vst3;

namespace {
// Adds no reference on success, since the handlers' addRef and release only return 1 and their
// lifetime is set by the owning unique_ptr.
template <class Interface>
tresult AnswerOwned(Interface* self, const TUID iid, const Iid& own, void** obj) {
  if (!obj) return kInvalidArgument;
  const bool known = SameIid(iid, kFUnknownIid) || SameIid(iid, own);
  *obj = known ? self : nullptr;
  return known ? kResultOk : kNoInterface;
}
}  // namespace

struct Vst3EditorLoop::Watch final : public IEventHandler {
  Watch(const Vst3EditorLoop& owner, int fd) : owner(owner), fd(fd) {}
  tresult QMC_VST3_API queryInterface(const TUID iid, void** obj) override {
    return AnswerOwned(this, iid, kIEventHandlerIid, obj);
  }
  std::uint32_t QMC_VST3_API addRef() override { return 1; }
  std::uint32_t QMC_VST3_API release() override { return 1; }
  void QMC_VST3_API onFDIsSet(FileDescriptor) override { owner.Run(false); }  // [UI]

  const Vst3EditorLoop& owner;
  const int fd;
};

struct Vst3EditorLoop::Timer final : public ITimerHandler {
  explicit Timer(const Vst3EditorLoop& owner) : owner(owner) {}
  tresult QMC_VST3_API queryInterface(const TUID iid, void** obj) override {
    return AnswerOwned(this, iid, kITimerHandlerIid, obj);
  }
  std::uint32_t QMC_VST3_API addRef() override { return 1; }
  std::uint32_t QMC_VST3_API release() override { return 1; }
  void QMC_VST3_API onTimer() override { owner.Run(true); }  // [UI]

  const Vst3EditorLoop& owner;
};

Vst3EditorLoop::Vst3EditorLoop(std::function<void(bool)> run) : run_(std::move(run)), timer_(new Timer(*this)) {}

Vst3EditorLoop::~Vst3EditorLoop() {
  // Timer and watches go first, because both unregister through runLoop_, whose reference is given
  // up last.
  StopTimer();
  while (!watches_.empty()) UnwatchFd(watches_.back()->fd);
  if (runLoop_) runLoop_->release();
}

bool Vst3EditorLoop::Use(FUnknown* frame) {
  // The first run loop found is kept; a later call succeeds without looking at its frame.
  if (runLoop_) return true;
  IRunLoop* loop = nullptr;
  if (!frame || frame->queryInterface(kIRunLoopIid.bytes, reinterpret_cast<void**>(&loop)) != kResultOk || !loop)
    return false;
  runLoop_ = loop;
  return true;
}

bool Vst3EditorLoop::WatchFd(int fd) {
  if (!runLoop_) return false;
  auto watch = std::make_unique<Watch>(*this, fd);
  // Stored only once the host accepts it; on a refusal the unique_ptr frees the watch and watches_
  // is unchanged.
  if (runLoop_->registerEventHandler(watch.get(), fd) != kResultOk) return false;
  watches_.push_back(std::move(watch));
  return true;
}

void Vst3EditorLoop::UnwatchFd(int fd) {
  // A descriptor watched twice loses only its earliest watch per call.
  auto found = std::find_if(watches_.begin(), watches_.end(), [fd](const auto& watch) { return watch->fd == fd; });
  if (found == watches_.end()) return;
  runLoop_->unregisterEventHandler(found->get());
  watches_.erase(found);
}

bool Vst3EditorLoop::StartTimer(int periodMs) {
  if (!runLoop_ || periodMs <= 0) return false;
  // There is one timer object, so a new period replaces the old registration. A period refused
  // above leaves a running timer as it was.
  StopTimer();
  timerRegistered_ = runLoop_->registerTimer(timer_.get(), static_cast<TimerInterval>(periodMs)) == kResultOk;
  return timerRegistered_;
}

void Vst3EditorLoop::StopTimer() {
  if (!timerRegistered_) return;
  runLoop_->unregisterTimer(timer_.get());
  timerRegistered_ = false;
}

void Vst3EditorLoop::Run(bool fromTimer) const {
  // Calling an empty std::function would throw, so that case does nothing.
  if (run_) run_(fromTimer);
}
