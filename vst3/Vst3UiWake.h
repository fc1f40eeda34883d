// Wakes the host's UI thread to make the calls other threads collected (Vst3UiCalls), one way
// per platform:
//   Linux: a timer on the host's run loop (IRunLoop, from the host's context or, while the
//          view is attached, from its frame); without a run loop the calls wait until one is
//          offered. Neither way makes them from inside the host's state, activation or value
//          calls, where the host may hold its locks (Ardour sets values inside its restore).
//   Windows: a message-only window made on the UI thread; Wake posts it a message, so nothing
//          runs while nothing waits.
// Call order: Start -> [AttachFrame -> DetachFrame]* -> Stop, all on the UI thread; Wake from any.
#pragma once

#include <functional>
#include <memory>

#include "vst3/Vst3Abi.h"

class Vst3UiWake {
 public:
  // How often the Linux timer looks for waiting calls.
  static constexpr vst3::TimerInterval kTimerMs = 20;

  Vst3UiWake();
  ~Vst3UiWake();  // stops
  Vst3UiWake(const Vst3UiWake&) = delete;
  Vst3UiWake& operator=(const Vst3UiWake&) = delete;

  // [UI] deliver runs on the UI thread whenever calls may wait; context: the host's.
  void Start(vst3::FUnknown* context, std::function<void()> deliver);
  void AttachFrame(vst3::FUnknown* frame);  // [UI] the view's frame, which may offer a run loop
  void DetachFrame();                       // [UI]
  void Wake();                              // [any but audio] calls wait now
  void Stop();                              // [UI]

 private:
  struct Platform;
  std::unique_ptr<Platform> platform_;
};
