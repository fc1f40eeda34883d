// The host's run loop doing the editor's screen work on Linux (the format's IRunLoop, which the
// view's frame offers): the X connection and the editor's wake-up are watched through event
// handlers and its timers run on one run-loop timer, all on the host's UI thread. Each watched
// descriptor has an IEventHandler of its own, since the run loop forgets a handler with every
// descriptor it watches. The handlers are owned here and unregistered before they go, so they
// count no references of their own.
//
// Call order: Use(frame) -> [the seam's WatchFd/UnwatchFd/StartTimer/StopTimer while the editor
// is open] -> destruction after the editor closed. Every call [UI].
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "seam/ControllerSeam.h"
#include "vst3/Vst3Abi.h"

class Vst3EditorLoop final : public ISeamEditorLoop {
 public:
  // run: what the handlers call, with true from the timer.
  explicit Vst3EditorLoop(std::function<void(bool fromTimer)> run);
  ~Vst3EditorLoop() override;  // unregisters what is still registered
  Vst3EditorLoop(const Vst3EditorLoop&) = delete;
  Vst3EditorLoop& operator=(const Vst3EditorLoop&) = delete;

  // The run loop of the host's frame; false when it offers none.
  bool Use(vst3::FUnknown* frame);

  bool WatchFd(int fd) override;
  void UnwatchFd(int fd) override;
  bool StartTimer(int periodMs) override;
  void StopTimer() override;

 private:
  struct Watch;
  struct Timer;
  void Run(bool fromTimer) const;

  std::function<void(bool)> run_;
  vst3::IRunLoop* runLoop_ = nullptr;  // counted
  std::vector<std::unique_ptr<Watch>> watches_;
  std::unique_ptr<Timer> timer_;
  bool timerRegistered_ = false;
};
