/*
 * Loads the plug-in binary and answers the calls it makes on its host. Vst3Module opens the
 * library, runs the platform's entry function and takes the factory, and its destructor undoes
 * this in reverse. The interface objects share one query routine; their reference counts are plain
 * numbers that never delete anything, so the test owns each object. Calls from the plug-in are
 * stored in lists for the test to inspect, while RunLoop calls back into the plug-in when the test
 * turns it. Parameter changes, events and stream bytes sit in public vectors that either side can
 * fill or read.
 */
#include "Vst3TestHost.h"

#include <algorithm>
#include <cstring>

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#include <poll.h>
#endif

#include <thread>

using namespace vst3;

namespace vst3test {

namespace {
// The common answer of the host's objects: FUnknown and their own interface, counted by addRef.
template <class Self>
tresult Answer(Self* self, const TUID iid, const Iid& own, void** obj) {
  // Checked first because both outcomes below write through obj.
  if (!obj) return kInvalidArgument;
  if (SameIid(iid, kFUnknownIid) || SameIid(iid, own)) {
    *obj = self;
    // The caller receives its own reference and has to release it, as the format's query rule
    // demands.
    self->addRef();
    return kResultOk;
  }
  *obj = nullptr;
  return kNoInterface;
}
}  // namespace

std::string ModulePath() { return QMC_VST3_MODULE_PATH; }

// ---- The module.

Vst3Module::~Vst3Module() {
  // The factory's code lives inside the module, so it is released before the exit call and before
  // the library is unloaded.
  if (factory_) factory_->release();
  if (!handle_) return;
#if defined(_WIN32)
  if (auto exitDll = reinterpret_cast<bool (*)()>(Symbol("ExitDll"))) exitDll();
  FreeLibrary(static_cast<HMODULE>(handle_));
#else
  if (auto moduleExit = reinterpret_cast<bool (*)()>(Symbol("ModuleExit"))) moduleExit();
  dlclose(handle_);
#endif
}

// Gives null when no library is open or the name is not exported, so callers test the result
// before calling it.
void* Vst3Module::Symbol(const char* name) const {
  if (!handle_) return nullptr;
#if defined(_WIN32)
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle_), name));
#else
  return dlsym(handle_, name);
#endif
}

// On failure returns false with the reason in error, which must not be null. The handle is kept
// even when a later step fails, so the destructor still closes the library.
bool Vst3Module::Load(const std::string& path, std::string* error) {
#if defined(_WIN32)
  handle_ = LoadLibraryA(path.c_str());
  if (!handle_) {
    *error = "LoadLibrary failed for " + path;
    return false;
  }
  auto initDll = reinterpret_cast<bool (*)()>(Symbol("InitDll"));
  if (!initDll || !initDll()) {
    *error = "InitDll missing or failed";
    return false;
  }
#else
  // RTLD_NOW resolves the symbols at once, so a missing one fails here and not in the middle of a
  // test. RTLD_LOCAL keeps the module's symbols from serving libraries loaded later.
  handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle_) {
    *error = dlerror();
    return false;
  }
  // On Linux the entry function is handed the library handle; InitDll on Windows takes no
  // argument. Either has to succeed before the factory is asked for.
  auto moduleEntry = reinterpret_cast<bool (*)(void*)>(Symbol("ModuleEntry"));
  if (!moduleEntry || !moduleEntry(handle_)) {
    *error = "ModuleEntry missing or failed";
    return false;
  }
#endif
  auto getFactory = reinterpret_cast<IPluginFactory*(QMC_VST3_API*)()>(Symbol("GetPluginFactory"));
  if (!getFactory) {
    *error = "no GetPluginFactory";
    return false;
  }
  // This reference belongs to the module object and is given back in its destructor.
  factory_ = getFactory();
  if (!factory_) *error = "GetPluginFactory gave no factory";
  return factory_ != nullptr;
}

// ---- Run loop, application, handler, frame.

tresult QMC_VST3_API RunLoop::queryInterface(const TUID iid, void** obj) { return Answer(this, iid, kIRunLoopIid, obj); }
tresult QMC_VST3_API RunLoop::registerEventHandler(IEventHandler* handler, FileDescriptor fd) {
  if (!handler || fd < 0) return kInvalidArgument;
  // One counter serves descriptors and timers: with refusals at 2, the next two valid
  // registrations of either kind fail. Invalid arguments return earlier and use none up.
  if (refusals > 0) {
    --refusals;
    return kResultFalse;
  }
  // The same handler may watch several descriptors; a repeat is the same pair of handler and
  // descriptor. It is counted for the test but still added.
  for (const Watch& watch : watches)
    if (watch.handler == handler && watch.fd == fd) ++handlersRegisteredTwice;
  watches.push_back({handler, fd});
  return kResultOk;
}
tresult QMC_VST3_API RunLoop::unregisterEventHandler(IEventHandler* handler) {
  // Removes the handler's watches on all its descriptors at once. The size before tells whether
  // there was anything to remove.
  const auto before = watches.size();
  watches.erase(std::remove_if(watches.begin(), watches.end(), [handler](const Watch& w) { return w.handler == handler; }),
                watches.end());
  return watches.size() < before ? kResultOk : kResultFalse;
}
tresult QMC_VST3_API RunLoop::registerTimer(ITimerHandler* handler, TimerInterval ms) {
  if (!handler) return kInvalidArgument;
  // Counted before the refusal check, so an attempt inside a timer callback is noted even when it
  // is refused.
  if (insideTimer_) ++timerChangesInsideTimers;
  if (refusals > 0) {
    --refusals;
    return kResultFalse;
  }
  for (const Timer& timer : timers)
    if (timer.handler == handler) ++handlersRegisteredTwice;
  // The first call falls due one full interval after registration, not at once.
  timers.push_back({handler, ms, std::chrono::steady_clock::now() + std::chrono::milliseconds(ms)});
  return kResultOk;
}
tresult QMC_VST3_API RunLoop::unregisterTimer(ITimerHandler* handler) {
  if (insideTimer_) ++timerChangesInsideTimers;
  // Takes out one entry, the first found, so a handler registered twice stays in the list until a
  // second call.
  const auto found = std::find_if(timers.begin(), timers.end(), [handler](const Timer& t) { return t.handler == handler; });
  if (found == timers.end()) return kResultFalse;
  timers.erase(found);
  return kResultOk;
}
void RunLoop::FireTimers() {
  // The handlers are copied because onTimer may register or unregister timers, which would
  // invalidate a walk over the live list. Due times are neither consulted nor moved.
  std::vector<ITimerHandler*> now;
  for (const Timer& timer : timers) now.push_back(timer.handler);
  insideTimer_ = true;
  for (ITimerHandler* timer : now) timer->onTimer();
  insideTimer_ = false;
}
void RunLoop::Turn(int waitMs) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point start = Clock::now();
  Clock::time_point until = start + std::chrono::milliseconds(waitMs);
  // The wait ends at the earliest due timer or after waitMs, whichever comes first. An overdue
  // timer puts the end before start.
  for (const Timer& timer : timers) until = std::min(until, timer.due);
#if defined(_WIN32)
  std::this_thread::sleep_until(until);  // Windows hosts have no descriptors to watch
#else
  std::vector<pollfd> fds;
  for (const Watch& watch : watches) fds.push_back({watch.fd, POLLIN, 0});
  // Rounding up keeps the wait from ending just before a timer is due: 0.4 ms left becomes 1 ms,
  // not 0. The lower bound of 0 matters for overdue timers, since poll takes a negative timeout as
  // waiting forever.
  const int timeout = static_cast<int>(std::max<long long>(
      0, std::chrono::ceil<std::chrono::milliseconds>(until - start).count()));
  poll(fds.data(), fds.size(), timeout);
  const std::vector<Watch> watched = watches;  // a handler may unregister itself or others
  for (std::size_t i = 0; i < fds.size(); ++i) {
    // poll reports hang-up and error without being asked, and the handler is told about those too.
    if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
    // The copy shares its order with fds, so index i names the same watch in both. The live list
    // decides whether an earlier handler in this turn has removed it.
    const bool stillWatched = std::any_of(watches.begin(), watches.end(), [&](const Watch& w) {
      return w.handler == watched[i].handler && w.fd == watched[i].fd;
    });
    if (stillWatched) watched[i].handler->onFDIsSet(watched[i].fd);
  }
#endif
  // Read after the descriptor handlers have run, so timers that fell due meanwhile are included.
  const Clock::time_point now = Clock::now();
  std::vector<ITimerHandler*> due;
  for (Timer& timer : timers)
    if (timer.due <= now) {
      due.push_back(timer.handler);
      // The next due time counts from now, not from the missed one, so lateness causes no burst: a
      // 10 ms timer served 35 ms late fires once and is due again 10 ms later.
      timer.due = now + std::chrono::milliseconds(timer.ms);
    }
  insideTimer_ = true;
  // The due handlers were collected beforehand, and one of them may unregister another. Each is
  // looked up again so that a removed handler is not called.
  for (ITimerHandler* handler : due)
    if (std::any_of(timers.begin(), timers.end(), [handler](const Timer& t) { return t.handler == handler; }))
      handler->onTimer();
  insideTimer_ = false;
}

tresult QMC_VST3_API HostApplication::queryInterface(const TUID iid, void** obj) {
  // The reference added here is the run loop's, not the application's. With no run loop set, the
  // request falls through to Answer, which refuses it.
  if (obj && runLoop && SameIid(iid, kIRunLoopIid)) return runLoop->queryInterface(iid, obj);
  return Answer(this, iid, kIHostApplicationIid, obj);
}
tresult QMC_VST3_API HostApplication::getName(String128 name) {
  const char* text = "Test Host";
  for (int i = 0; i < 128; ++i) {
    // Stores the character before testing it, so the terminating zero is copied too; the rest of
    // the array stays untouched.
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
  // A recorded call has no field for flags, so they travel in id, where tests mask them out again.
  Record(HandlerCall::kRestart, static_cast<ParamID>(flags), 0.0);
  return kResultOk;
}
void ComponentHandler::Record(HandlerCall::Kind kind, ParamID id, double value) {
  // The plug-in may call from different threads. The thread id and the busy flag are taken at the
  // moment of the call, so a test can check both later.
  std::lock_guard<std::mutex> lock(lock_);
  calls_.push_back({kind, id, value, std::this_thread::get_id(), hostBusy.load()});
}
std::vector<HandlerCall> ComponentHandler::Calls() {
  std::lock_guard<std::mutex> lock(lock_);
  // Returns a copy, so the caller can walk through it without the lock while further calls arrive.
  return calls_;
}

tresult QMC_VST3_API PlugFrame::queryInterface(const TUID iid, void** obj) {
  if (obj && runLoop && SameIid(iid, kIRunLoopIid)) return runLoop->queryInterface(iid, obj);
  return Answer(this, iid, kIPlugFrameIid, obj);
}
tresult QMC_VST3_API PlugFrame::resizeView(IPlugView* view, ViewRect* size) {
  if (!view || !size) return kInvalidArgument;
  resizes.push_back(*size);
  // The view is told its size from inside its own request, then asked for it again. The zeroed
  // rectangle stays empty if the view fills nothing in.
  view->onSize(size);
  ViewRect after{};
  view->getSize(&after);
  viewSizesAfterOnSize.push_back(after);
  return kResultTrue;
}

// ---- Parameter changes and events.

tresult QMC_VST3_API ParamValueQueue::queryInterface(const TUID iid, void** obj) {
  return Answer(this, iid, kIParamValueQueueIid, obj);
}
tresult QMC_VST3_API ParamValueQueue::getPoint(std::int32_t index, std::int32_t& offset, ParamValue& value) {
  if (index < 0 || index >= getPointCount()) return kInvalidArgument;
  offset = points[static_cast<std::size_t>(index)].first;
  value = points[static_cast<std::size_t>(index)].second;
  return kResultOk;
}
tresult QMC_VST3_API ParamValueQueue::addPoint(std::int32_t offset, ParamValue value, std::int32_t& index) {
  // The index is the size before appending. Points keep the order of arrival and are not sorted by
  // offset.
  index = static_cast<std::int32_t>(points.size());
  points.emplace_back(offset, value);
  return kResultOk;
}

tresult QMC_VST3_API ParameterChanges::queryInterface(const TUID iid, void** obj) {
  return Answer(this, iid, kIParameterChangesIid, obj);
}
IParamValueQueue* QMC_VST3_API ParameterChanges::getParameterData(std::int32_t index) {
  if (index < 0 || index >= getParameterCount()) return nullptr;
  // The pointer leads into the vector, so it holds only while the vector is not reallocated.
  return &queues[static_cast<std::size_t>(index)];
}
IParamValueQueue* QMC_VST3_API ParameterChanges::addParameterData(const ParamID& id, std::int32_t& index) {
  // A known id gets its existing queue, so two changes of one parameter become two points in one
  // queue.
  for (std::size_t i = 0; i < queues.size(); ++i) {
    if (queues[i].id == id) {
      index = static_cast<std::int32_t>(i);
      return &queues[i];
    }
  }
  if (queues.size() >= kCapacity) return nullptr;  // the reserve keeps handed-out queues in place
  index = static_cast<std::int32_t>(queues.size());
  queues.emplace_back();
  queues.back().id = id;
  return &queues.back();
}
void ParameterChanges::Add(ParamID id, std::int32_t offset, double value) {
  std::int32_t index = 0;
  // The index first receives the queue's place and is then overwritten with the point's. Callers
  // stay within kCapacity different ids, beyond which there is no queue to add to.
  addParameterData(id, index)->addPoint(offset, value, index);
}

tresult QMC_VST3_API EventList::queryInterface(const TUID iid, void** obj) { return Answer(this, iid, kIEventListIid, obj); }
tresult QMC_VST3_API EventList::getEvent(std::int32_t index, Event& event) {
  if (index < 0 || index >= getEventCount()) return kInvalidArgument;
  event = events[static_cast<std::size_t>(index)];
  return kResultOk;
}
tresult QMC_VST3_API EventList::addEvent(Event& event) {
  events.push_back(event);
  return kResultOk;
}

// ---- The stream.

tresult QMC_VST3_API MemoryStream::queryInterface(const TUID iid, void** obj) { return Answer(this, iid, kIBStreamIid, obj); }
tresult QMC_VST3_API MemoryStream::read(void* buffer, std::int32_t bytes, std::int32_t* bytesRead) {
  if (!buffer || bytes < 0) return kInvalidArgument;
  // The count is the smallest of what is asked, what is left and the step: asking for 8 with 10
  // left and a step of 3 moves 3. The subtraction relies on position never passing the end.
  std::size_t count = std::min<std::size_t>(static_cast<std::size_t>(bytes), data.size() - position);
  if (step > 0) count = std::min<std::size_t>(count, static_cast<std::size_t>(step));
  // An empty vector may have a null data pointer, so nothing is copied for a count of zero.
  // Reading at the end still returns kResultOk with 0 bytes, so callers must look at bytesRead.
  if (count > 0) std::memcpy(buffer, data.data() + position, count);
  position += count;
  if (bytesRead) *bytesRead = static_cast<std::int32_t>(count);
  return kResultOk;
}
tresult QMC_VST3_API MemoryStream::write(void* buffer, std::int32_t bytes, std::int32_t* bytesWritten) {
  if (failWrites) return kResultFalse;
  if (!buffer || bytes < 0) return kInvalidArgument;
  std::size_t count = static_cast<std::size_t>(bytes);
  // A short write is a success as well: with a step of 7, 20 bytes take three calls of 7, 7 and 6.
  if (step > 0) count = std::min<std::size_t>(count, static_cast<std::size_t>(step));
  // Grows the data only when the write passes its end; a write in the middle overwrites and keeps
  // what follows.
  if (data.size() < position + count) data.resize(position + count);
  std::memcpy(data.data() + position, buffer, count);
  position += count;
  if (bytesWritten) *bytesWritten = static_cast<std::int32_t>(count);
  return kResultOk;
}
tresult QMC_VST3_API MemoryStream::seek(std::int64_t to, std::int32_t mode, std::int64_t* result) {
  // A mode that is neither set nor current counts from the end: with 10 bytes, -4 leads to
  // position 6.
  const std::int64_t base = mode == kSeekSet ? 0 : mode == kSeekCur ? static_cast<std::int64_t>(position)
                                                                    : static_cast<std::int64_t>(data.size());
  const std::int64_t target = base + to;
  // The end itself is allowed, anything beyond it is not, which keeps the subtraction in read from
  // wrapping. A refused seek leaves the position as it was.
  if (target < 0 || target > static_cast<std::int64_t>(data.size())) return kInvalidArgument;
  position = static_cast<std::size_t>(target);
  if (result) *result = target;
  return kResultOk;
}
tresult QMC_VST3_API MemoryStream::tell(std::int64_t* at) {
  if (!at) return kInvalidArgument;
  *at = static_cast<std::int64_t>(position);
  return kResultOk;
}

}  // namespace vst3test
