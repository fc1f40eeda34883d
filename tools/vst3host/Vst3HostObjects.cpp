/*
 * Plays the host's user-interface side for a plug-in: it runs descriptor and timer callbacks,
 * answers interface queries and records what the plug-in asks for. HostApplication and PlugFrame
 * pass queries for the run loop on to a shared RunLoop when one is set. Nothing runs by itself:
 * callbacks happen only while Turn or FireTimers is being called. ComponentHandler guards its
 * record with a mutex, whereas RunLoop and PlugFrame have no lock and belong to one thread.
 */
#include "tools/vst3host/Vst3HostObjects.h"

#include <algorithm>

#if !defined(_WIN32)
#include <poll.h>
#endif

#include "tools/vst3host/Vst3HostAnswer.h"

using namespace vst3;

namespace vst3host {

tresult QMC_VST3_API RunLoop::queryInterface(const TUID iid, void** obj) { return Answer(this, iid, kIRunLoopIid, obj); }
tresult QMC_VST3_API RunLoop::registerEventHandler(IEventHandler* handler, FileDescriptor fd) {
  if (!handler || fd < 0) return kInvalidArgument;
  // The refusal count is shared with registerTimer, so a value of 2 refuses the next two valid
  // registrations of either sort.
  if (refusals > 0) {
    --refusals;
    return kResultFalse;
  }
  // A repeated pair of handler and descriptor is counted but still added, so the plug-in sees
  // success and the test finds the repeat in the counter.
  for (const Watch& watch : watches)
    if (watch.handler == handler && watch.fd == fd) ++handlersRegisteredTwice;
  watches.push_back({handler, fd});
  return kResultOk;
}
// Drops every descriptor watched for this handler, not just one; kResultFalse means it had none.
tresult QMC_VST3_API RunLoop::unregisterEventHandler(IEventHandler* handler) {
  const auto before = watches.size();
  watches.erase(std::remove_if(watches.begin(), watches.end(), [handler](const Watch& w) { return w.handler == handler; }),
                watches.end());
  return watches.size() < before ? kResultOk : kResultFalse;
}
tresult QMC_VST3_API RunLoop::registerTimer(ITimerHandler* handler, TimerInterval ms) {
  if (!handler) return kInvalidArgument;
  if (insideTimer_) ++timerChangesInsideTimers;
  if (refusals > 0) {
    --refusals;
    return kResultFalse;
  }
  for (const Timer& timer : timers)
    if (timer.handler == handler) ++handlersRegisteredTwice;
  timers.push_back({handler, ms, std::chrono::steady_clock::now() + std::chrono::milliseconds(ms)});
  return kResultOk;
}
// Removes only the first timer of this handler, so one registered twice needs two calls.
tresult QMC_VST3_API RunLoop::unregisterTimer(ITimerHandler* handler) {
  if (insideTimer_) ++timerChangesInsideTimers;
  const auto found = std::find_if(timers.begin(), timers.end(), [handler](const Timer& t) { return t.handler == handler; });
  if (found == timers.end()) return kResultFalse;
  timers.erase(found);
  return kResultOk;
}
void RunLoop::FireTimers() {
  std::vector<ITimerHandler*> now;
  // The handlers are copied first because a callback may register or unregister timers, which
  // would invalidate an iteration over the list itself.
  for (const Timer& timer : timers) now.push_back(timer.handler);
  insideTimer_ = true;
  for (ITimerHandler* timer : now) timer->onTimer();
  insideTimer_ = false;
}
void RunLoop::Turn(int waitMs) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point start = Clock::now();
  Clock::time_point until = start + std::chrono::milliseconds(waitMs);
  // The wait ends at the earliest due timer: with waitMs 50 and a timer due in 12 ms, it lasts at
  // most about 12 ms.
  for (const Timer& timer : timers) until = std::min(until, timer.due);
#if defined(_WIN32)
  std::this_thread::sleep_until(until);  // Windows hosts have no descriptors to watch
#else
  std::vector<pollfd> fds;
  for (const Watch& watch : watches) fds.push_back({watch.fd, POLLIN, 0});
  // Rounding up keeps poll from returning just before a timer is due: 3.2 ms becomes 4. An overdue
  // timer gives a negative difference, which is raised to 0 because poll takes a negative timeout
  // as waiting without limit.
  const int timeout = static_cast<int>(std::max<long long>(
      0, std::chrono::ceil<std::chrono::milliseconds>(until - start).count()));
  poll(fds.data(), fds.size(), timeout);
  const std::vector<Watch> watched = watches;  // a handler may unregister itself or others
  for (std::size_t i = 0; i < fds.size(); ++i) {
    // poll reports POLLHUP and POLLERR even though only POLLIN was asked for, so a closed
    // descriptor reaches its handler too.
    if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
    const bool stillWatched = std::any_of(watches.begin(), watches.end(), [&](const Watch& w) {
      return w.handler == watched[i].handler && w.fd == watched[i].fd;
    });
    if (stillWatched) watched[i].handler->onFDIsSet(watched[i].fd);
  }
#endif
  // The time is read again after the descriptor handlers, so timers that came due meanwhile run in
  // this same turn.
  const Clock::time_point now = Clock::now();
  std::vector<ITimerHandler*> due;
  for (Timer& timer : timers)
    if (timer.due <= now) {
      due.push_back(timer.handler);
      // The next due time counts from now, not from the missed one, so late periods are not made
      // up: a 10 ms timer that is 35 ms late fires once, then again 10 ms from now.
      timer.due = now + std::chrono::milliseconds(timer.ms);
    }
  insideTimer_ = true;
  // An earlier callback in this loop may have unregistered a later handler, so each is looked up
  // again before it is called.
  for (ITimerHandler* handler : due)
    if (std::any_of(timers.begin(), timers.end(), [handler](const Timer& t) { return t.handler == handler; }))
      handler->onTimer();
  insideTimer_ = false;
}

tresult QMC_VST3_API HostApplication::queryInterface(const TUID iid, void** obj) {
  if (obj && runLoop && SameIid(iid, kIRunLoopIid)) return runLoop->queryInterface(iid, obj);
  return Answer(this, iid, kIHostApplicationIid, obj);
}
tresult QMC_VST3_API HostApplication::getName(String128 name) {
  const char* text = "Test Host";
  for (int i = 0; i < 128; ++i) {
    // The terminating zero is copied before the loop ends, so the name arrives terminated.
    name[i] = static_cast<char16>(text[i]);
    if (!text[i]) break;
  }
  return kResultOk;
}
tresult QMC_VST3_API HostApplication::createInstance(TUID, TUID, void** obj) {
  if (obj) *obj = nullptr;
  return kResultFalse;
}

tresult QMC_VST3_API ComponentHandler::queryInterface(const TUID iid, void** obj) {
  return Answer(this, iid, kIComponentHandlerIid, obj);
}
tresult QMC_VST3_API ComponentHandler::beginEdit(ParamID id) {
  Record(HandlerCall::kBegin, id, 0.0);
  return kResultOk;
}
tresult QMC_VST3_API ComponentHandler::performEdit(ParamID id, ParamValue value) {
  Record(HandlerCall::kPerform, id, value);
  return kResultOk;
}
tresult QMC_VST3_API ComponentHandler::endEdit(ParamID id) {
  Record(HandlerCall::kEnd, id, 0.0);
  return kResultOk;
}
tresult QMC_VST3_API ComponentHandler::restartComponent(std::int32_t flags) {
  // A restart has no parameter, so its flags are stored in the id field of the record.
  Record(HandlerCall::kRestart, static_cast<ParamID>(flags), 0.0);
  return kResultOk;
}
// Notes the calling thread and the busy flag at the moment of the call, so a test can later tell
// where and when each edit was made.
void ComponentHandler::Record(HandlerCall::Kind kind, ParamID id, double value) {
  std::lock_guard<std::mutex> lock(lock_);
  calls_.push_back({kind, id, value, std::this_thread::get_id(), hostBusy.load()});
}
std::vector<HandlerCall> ComponentHandler::Calls() {
  std::lock_guard<std::mutex> lock(lock_);
  return calls_;
}

tresult QMC_VST3_API PlugFrame::queryInterface(const TUID iid, void** obj) {
  if (obj && runLoop && SameIid(iid, kIRunLoopIid)) return runLoop->queryInterface(iid, obj);
  return Answer(this, iid, kIPlugFrameIid, obj);
}
// Grants each request at once by calling onSize before returning, then asks the view for its size
// to show whether it took the new one.
tresult QMC_VST3_API PlugFrame::resizeView(IPlugView* view, ViewRect* size) {
  if (!view || !size) return kInvalidArgument;
  resizes.push_back(*size);
  view->onSize(size);
  ViewRect after{};
  view->getSize(&after);
  viewSizesAfterOnSize.push_back(after);
  return kResultTrue;
}

}  // namespace vst3host
