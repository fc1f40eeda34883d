// The calls the format allows only on the host's UI thread (IComponentHandler's edits and
// restarts, IPlugFrame::resizeView), collected from whichever thread the controller makes them
// on, in order, until the UI thread takes them: the controller's editor runs on a thread of its
// own on Linux, and its own MIDI input port on another. Calls made on the UI thread inside a
// host call that may hold the host's locks (a state restore) wait here too, so that they reach
// the host after that call has returned. Never used on the audio thread (changes
// made inside a process call leave in the call's output parameter changes).
#pragma once

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

class Vst3UiCalls {
 public:
  struct Call {
    enum Kind { kBeginEdit, kPerformEdit, kEndEdit, kRestart, kResizeView } kind;
    int id = 0;           // a parameter, or the restart's flags
    double value = 0.0;   // kPerformEdit's normalized value
    int width = 0;        // kResizeView's size
    int height = 0;
  };

  // [UI] The thread that counts as the UI thread from now on.
  void SetUiThread() { uiThread_.store(std::this_thread::get_id()); }
  bool OnUiThread() const { return uiThread_.load() == std::this_thread::get_id(); }
  // [any but audio]
  void Push(const Call& call) {
    std::lock_guard<std::mutex> lock(lock_);
    calls_.push_back(call);
    waiting_.store(true, std::memory_order_release);
  }
  bool Waiting() const { return waiting_.load(std::memory_order_acquire); }
  // [UI] Everything collected so far, oldest first; the caller makes the calls after this returns.
  std::vector<Call> TakeAll() {
    std::lock_guard<std::mutex> lock(lock_);
    waiting_.store(false, std::memory_order_release);
    std::vector<Call> taken;
    taken.swap(calls_);
    return taken;
  }

 private:
  std::atomic<std::thread::id> uiThread_{};
  std::mutex lock_;
  std::vector<Call> calls_;
  std::atomic<bool> waiting_{false};
};
