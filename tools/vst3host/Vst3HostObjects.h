// The host's objects a VST3 plug-in talks to outside processing: the host application with a
// run loop (Linux), a component handler that records every call and a frame that records resize
// requests. Used by the tests, the benchmarks and hostcheck; no part of the SDK, built on our own
// ABI header vst3/Vst3Abi.h, whose layouts the layout test checks against the published headers.
#pragma once

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "vst3/Vst3Abi.h"

namespace vst3host {

// A host's run loop on the test's UI thread: descriptors are polled and timers run on real
// time whenever the test turns it. It also notes what the format forbids or the editor must
// not do: a timer changed from inside its own callback, a handler registered twice.
class RunLoop : public vst3::IRunLoop {
 public:
  vst3::tresult QMC_VST3_API queryInterface(const vst3::TUID iid, void** obj) override;
  std::uint32_t QMC_VST3_API addRef() override { return ++refs; }
  std::uint32_t QMC_VST3_API release() override { return --refs; }
  vst3::tresult QMC_VST3_API registerEventHandler(vst3::IEventHandler* handler, vst3::FileDescriptor fd) override;
  vst3::tresult QMC_VST3_API unregisterEventHandler(vst3::IEventHandler* handler) override;
  vst3::tresult QMC_VST3_API registerTimer(vst3::ITimerHandler* handler, vst3::TimerInterval ms) override;
  vst3::tresult QMC_VST3_API unregisterTimer(vst3::ITimerHandler* handler) override;
  void FireTimers();  // [the test's UI thread] one turn of every registered timer, due or not
  // [the test's UI thread] Waits up to waitMs for a watched descriptor or the next due timer,
  // then calls the handlers of the readable descriptors and of the due timers.
  void Turn(int waitMs);

  struct Watch {
    vst3::IEventHandler* handler;
    int fd;
  };
  struct Timer {
    vst3::ITimerHandler* handler;
    vst3::TimerInterval ms;
    std::chrono::steady_clock::time_point due;
  };
  std::vector<Watch> watches;
  std::vector<Timer> timers;
  int timerChangesInsideTimers = 0;
  int handlersRegisteredTwice = 0;
  int refusals = 0;  // registrations still to refuse (a host that cannot)
  std::atomic<int> refs{1};

 private:
  bool insideTimer_ = false;
};

class HostApplication : public vst3::IHostApplication {
 public:
  vst3::tresult QMC_VST3_API queryInterface(const vst3::TUID iid, void** obj) override;
  std::uint32_t QMC_VST3_API addRef() override { return ++refs; }
  std::uint32_t QMC_VST3_API release() override { return --refs; }
  vst3::tresult QMC_VST3_API getName(vst3::String128 name) override;
  vst3::tresult QMC_VST3_API createInstance(vst3::TUID, vst3::TUID, void** obj) override;
  RunLoop* runLoop = nullptr;  // offered through queryInterface when set
  std::atomic<int> refs{1};
};

struct HandlerCall {
  enum Kind { kBegin, kPerform, kEnd, kRestart } kind;
  vst3::ParamID id;
  double value;
  std::thread::id thread;
  bool whileHostBusy;  // made while the host was inside a call to the plug-in (HostBusy)
};

class ComponentHandler : public vst3::IComponentHandler {
 public:
  vst3::tresult QMC_VST3_API queryInterface(const vst3::TUID iid, void** obj) override;
  std::uint32_t QMC_VST3_API addRef() override { return ++refs; }
  std::uint32_t QMC_VST3_API release() override { return --refs; }
  vst3::tresult QMC_VST3_API beginEdit(vst3::ParamID id) override;
  vst3::tresult QMC_VST3_API performEdit(vst3::ParamID id, vst3::ParamValue value) override;
  vst3::tresult QMC_VST3_API endEdit(vst3::ParamID id) override;
  vst3::tresult QMC_VST3_API restartComponent(std::int32_t flags) override;
  std::vector<HandlerCall> Calls();
  std::atomic<int> refs{1};
  // Set while the host is inside a call to the plug-in holding its own locks, as a host's
  // state restore does: a call arriving then would deadlock such a host (HandlerCall::whileHostBusy).
  std::atomic<bool> hostBusy{false};

 private:
  void Record(HandlerCall::Kind kind, vst3::ParamID id, double value);
  std::mutex lock_;
  std::vector<HandlerCall> calls_;
};

// The host inside one of its calls to the plug-in, for the scope's life.
class HostBusy {
 public:
  explicit HostBusy(ComponentHandler& handler) : handler_(handler) { handler_.hostBusy.store(true); }
  ~HostBusy() { handler_.hostBusy.store(false); }
  HostBusy(const HostBusy&) = delete;
  HostBusy& operator=(const HostBusy&) = delete;

 private:
  ComponentHandler& handler_;
};

class PlugFrame : public vst3::IPlugFrame {
 public:
  vst3::tresult QMC_VST3_API queryInterface(const vst3::TUID iid, void** obj) override;
  std::uint32_t QMC_VST3_API addRef() override { return ++refs; }
  std::uint32_t QMC_VST3_API release() override { return --refs; }
  vst3::tresult QMC_VST3_API resizeView(vst3::IPlugView* view, vst3::ViewRect* size) override;
  RunLoop* runLoop = nullptr;
  std::vector<vst3::ViewRect> resizes;
  std::vector<vst3::ViewRect> viewSizesAfterOnSize;  // the view's getSize once onSize answered
  std::atomic<int> refs{1};
};
}  // namespace vst3host
