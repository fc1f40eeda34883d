// Messages: synchronous sends, the posted queue, timers on the layer's clock, and pumping.
#include "platform/screen_backend.h"
#include "platform/user_state.h"

#include <algorithm>

using namespace qmcuser;

namespace {

// A null window matches all messages, and a filter of 0 to 0 lets every kind through. Otherwise
// both ends are included, so WM_TIMER to WM_TIMER takes timers only.
bool Matches(const MSG& msg, HWND window, UINT filterMin, UINT filterMax) {
  if (window != nullptr && msg.hwnd != window) return false;
  if (filterMin == 0 && filterMax == 0) return true;
  return msg.message >= filterMin && msg.message <= filterMax;
}

// The caller must hold the layer's mutex. A window on a screen has its loop woken, so that the
// message is not left waiting.
void PostLocked(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  State& layer = Layer();
  MSG msg = {window, message, wParam, lParam, layer.clockMs, layer.cursor};
  layer.queue.push_back(msg);
  if (Window* target = Find(window))
    if (target->screen) ScreenWake(*target->screen);
}

// A null loop stands for the headless side, which also owns messages without a window and those
// whose window is gone, so QmcLayerPump drains them.
bool OwnedBy(HWND handle, const ScreenLoop* loop) {
  Window* window = Find(handle);
  return window != nullptr ? window->screen.get() == loop : loop == nullptr;
}

// The pointer leads into the window's timer vector: use it only under the lock and before a timer
// is added or removed.
Timer* FindTimer(HWND handle, UINT_PTR id) {
  Window* window = Find(handle);
  if (window == nullptr) return nullptr;
  for (Timer& timer : window->timers)
    if (timer.id == id) return &timer;
  return nullptr;
}

// Lets the timer queue its next WM_TIMER. A timer killed in the meantime is simply not found.
void ClearQueuedTimer(HWND handle, UINT_PTR id) {
  if (Timer* timer = FindTimer(handle, id)) timer->queued = false;
}

// Earliest due time of any headless timer after now, or none.
bool NextDueTime(DWORD* due) {
  Lock lock(Layer().mutex);
  bool any = false;
  for (auto& entry : Layer().windows)
    for (const Timer& timer : entry.second->timers)
      if (!entry.second->screen && !timer.queued && (!any || timer.dueAt < *due)) *due = timer.dueAt, any = true;
  return any;
}

}  // namespace

namespace qmcuser {

// Takes no lock itself, though the headless clock is shared state; the callers here hold the
// mutex.
DWORD ClockOf(const Window& window) { return window.screen ? ScreenClockMs() : Layer().clockMs; }

// Queues WM_TIMER for every timer of the owner's windows due now, one per timer.
void QueueDueTimersOf(const ScreenLoop* loop, int earlyMs) {
  Lock lock(Layer().mutex);
  State& layer = Layer();
  std::vector<HWND> all;
  for (auto& entry : layer.windows)
    if (entry.second->screen.get() == loop) all.push_back(entry.first);
  for (HWND handle : all) {
    Window* window = Find(handle);
    if (window == nullptr) continue;
    const DWORD now = ClockOf(*window);
    for (Timer& timer : window->timers) {
      // The signed difference survives the clock's wrap: now 5 with dueAt 0xFFFFFFFB gives 10, so
      // it is due. With earlyMs 2, a timer due at 102 is already taken at 100.
      if (timer.queued || static_cast<int>(now + earlyMs - timer.dueAt) < 0) continue;
      timer.queued = true;
      // Counted from now, so a late timer does not fire in a burst: with period 20, due at 100 and
      // seen at 130, it is next due at 150.
      timer.dueAt = now + timer.periodMs;
      PostLocked(handle, WM_TIMER, timer.id, 0);
    }
  }
}

// Takes the oldest message of this owner and leaves those of others in their order.
bool TakeMessageFor(const ScreenLoop* loop, MSG* msg) {
  Lock lock(Layer().mutex);
  auto& queue = Layer().queue;
  for (auto it = queue.begin(); it != queue.end(); ++it) {
    if (!OwnedBy(it->hwnd, loop)) continue;
    *msg = *it;
    queue.erase(it);
    if (msg->message == WM_TIMER) ClearQueuedTimer(msg->hwnd, msg->wParam);
    return true;
  }
  return false;
}

// Handles are gathered under the lock and painted without it, as window procedures call back into
// the layer.
int PaintInvalidWindowsOf(const ScreenLoop* loop) {
  std::vector<HWND> dirty;
  {
    Lock lock(Layer().mutex);
    for (auto& entry : Layer().windows)
      if (entry.second->screen.get() == loop && !entry.second->invalid.Empty() && !entry.second->destroying)
        dirty.push_back(entry.first);
  }
  int painted = 0;
  for (HWND handle : dirty) {
    // Painting an earlier window may have destroyed this one.
    if (!IsWindow(handle)) continue;
    SendMessageA(handle, WM_PAINT, 0, 0);
    // A window procedure that does not validate would be painted forever; Windows keeps
    // sending WM_PAINT too, but a pump must end.
    Lock lock(Layer().mutex);
    if (Window* window = Find(handle)) window->invalid.Clear();
    ++painted;
  }
  return painted;
}

// A waiting message makes it 0. Otherwise, with longest 50, a timer due in 12 gives 12 and an
// overdue one 0.
int MsUntilNextTimerOf(const ScreenLoop* loop, int longest) {
  Lock lock(Layer().mutex);
  for (const MSG& msg : Layer().queue)
    if (OwnedBy(msg.hwnd, loop)) return 0;
  int wait = longest;
  for (auto& entry : Layer().windows) {
    if (entry.second->screen.get() != loop) continue;
    const DWORD now = ClockOf(*entry.second);
    for (const Timer& timer : entry.second->timers)
      if (!timer.queued) wait = std::min(wait, std::max(0, static_cast<int>(timer.dueAt - now)));
  }
  return wait;
}

// Unlike the wait above, this counts timers already queued too; without timers it returns longest.
int ShortestTimerPeriodOf(const ScreenLoop* loop, int longest) {
  Lock lock(Layer().mutex);
  int period = longest;
  for (auto& entry : Layer().windows)
    if (entry.second->screen.get() == loop)
      for (const Timer& timer : entry.second->timers) period = std::min(period, static_cast<int>(timer.periodMs));
  return period;
}

}  // namespace qmcuser

extern "C" {

LRESULT WINAPI SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return Deliver(window, message, wParam, lParam, false);
}

LRESULT WINAPI SendMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return Deliver(window, message, wParam, lParam, true);
}

// A null window is accepted and its message goes to the headless side; an unknown handle is
// refused.
BOOL WINAPI PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  Lock lock(Layer().mutex);
  if (window != nullptr && Find(window) == nullptr) return FALSE;
  PostLocked(window, message, wParam, lParam);
  return TRUE;
}

BOOL WINAPI PostMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return PostMessageA(window, message, wParam, lParam);
}

// Searches the queue of all owners and returns at once. Without PM_REMOVE a WM_TIMER stays, and
// its timer remains marked as queued.
BOOL WINAPI PeekMessageA(LPMSG msg, HWND window, UINT filterMin, UINT filterMax, UINT removeFlags) {
  if (msg == nullptr) return FALSE;
  Lock lock(Layer().mutex);
  auto& queue = Layer().queue;
  for (auto it = queue.begin(); it != queue.end(); ++it) {
    if (!Matches(*it, window, filterMin, filterMax)) continue;
    *msg = *it;
    if (removeFlags & PM_REMOVE) {
      queue.erase(it);
      if (msg->message == WM_TIMER) ClearQueuedTimer(msg->hwnd, msg->wParam);
    }
    return TRUE;
  }
  return FALSE;
}

BOOL WINAPI TranslateMessage(const MSG*) { return FALSE; }

LRESULT WINAPI DispatchMessageA(const MSG* msg) {
  if (msg == nullptr) return 0;
  if (msg->message == WM_TIMER) {
    // The lock covers only the check and is released before the window procedure runs.
    Lock lock(Layer().mutex);
    if (FindTimer(msg->hwnd, msg->wParam) == nullptr) return 0;  // killed meanwhile
  }
  return SendMessageA(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

UINT_PTR WINAPI SetTimer(HWND handle, UINT_PTR id, UINT elapseMs, TIMERPROC) {
  Lock lock(Layer().mutex);
  Window* window = Find(handle);
  if (window == nullptr) return 0;
  // At least 1, because a period of 0 would stay due at the same time and QmcLayerAdvanceClock
  // would never finish.
  UINT period = std::max<UINT>(elapseMs, 1);  // the layer keeps the asked period, however short
  // An id already in use is rearmed in place, not added twice.
  auto timer = std::find_if(window->timers.begin(), window->timers.end(), [&](const Timer& t) { return t.id == id; });
  if (timer == window->timers.end()) {
    window->timers.push_back(Timer());
    timer = window->timers.end() - 1;
  }
  timer->id = id;
  timer->periodMs = period;
  timer->dueAt = ClockOf(*window) + period;
  return id;
}

BOOL WINAPI KillTimer(HWND handle, UINT_PTR id) {
  Lock lock(Layer().mutex);
  Window* window = Find(handle);
  if (window == nullptr) return FALSE;
  auto& timers = window->timers;
  auto it = std::find_if(timers.begin(), timers.end(), [&](const Timer& t) { return t.id == id; });
  if (it == timers.end()) return FALSE;
  // A WM_TIMER already queued stays there; DispatchMessageA drops it because the timer is no
  // longer found.
  timers.erase(it);
  return TRUE;
}

DWORD QmcLayerClockMs(void) {
  Lock lock(Layer().mutex);
  return Layer().clockMs;
}

int QmcLayerPump(void) {
  int dispatched = 0;
  MSG msg;
  // Messages posted while dispatching are handled in the same pump, as a message loop would.
  while (TakeMessageFor(nullptr, &msg)) {
    DispatchMessageA(&msg);
    ++dispatched;
  }
  // Painting comes last, so areas invalidated by several messages are painted in one go.
  return dispatched + PaintInvalidWindowsOf(nullptr);
}

int QmcLayerAdvanceClock(DWORD ms) {
  DWORD target;
  {
    Lock lock(Layer().mutex);
    target = Layer().clockMs + ms;
  }
  int dispatched = 0;
  DWORD due = 0;
  // Steps from due time to due time: advancing 50 from 0 with a 20 ms timer stops at 20 and 40,
  // two ticks where one jump would give one. Timers set by handlers on the way take part.
  while (NextDueTime(&due) && due <= target) {
    {
      Lock lock(Layer().mutex);
      // The maximum keeps an overdue timer from turning the clock back.
      Layer().clockMs = std::max(Layer().clockMs, due);
    }
    QueueDueTimersOf(nullptr);
    dispatched += QmcLayerPump();
  }
  {
    Lock lock(Layer().mutex);
    Layer().clockMs = target;
  }
  // Handles what was posted or invalidated even when no timer fell due.
  return dispatched + QmcLayerPump();
}

}  // extern "C"
