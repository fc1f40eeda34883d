// A small VST3 host for the tests: loads the built module as a host does (the OS loader, the
// platform's entry call, GetPluginFactory), and gives the plug-in the host's side of the format:
// the host application with a run loop (Linux), a component handler that records every call, a
// frame that records resize requests, parameter change lists, event lists and memory streams
// that can be made to read and write in short steps. No part of the SDK: our own header, whose
// layouts the layout test checks against the format's published headers.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "vst3/Vst3Abi.h"

namespace vst3test {

// The module, loaded and entered; unloaded (after the exit call) when destroyed.
class Vst3Module {
 public:
  Vst3Module() = default;
  ~Vst3Module();
  bool Load(const std::string& path, std::string* error);
  vst3::IPluginFactory* Factory() const { return factory_; }
  void* Symbol(const char* name) const;

 private:
  void* handle_ = nullptr;
  vst3::IPluginFactory* factory_ = nullptr;
};

// The path of the built module (QuenMarzelController.vst3/Contents/<arch>/...).
std::string ModulePath();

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

class ParamValueQueue : public vst3::IParamValueQueue {
 public:
  vst3::tresult QMC_VST3_API queryInterface(const vst3::TUID iid, void** obj) override;
  std::uint32_t QMC_VST3_API addRef() override { return 1; }
  std::uint32_t QMC_VST3_API release() override { return 1; }
  vst3::ParamID QMC_VST3_API getParameterId() override { return id; }
  std::int32_t QMC_VST3_API getPointCount() override { return static_cast<std::int32_t>(points.size()); }
  vst3::tresult QMC_VST3_API getPoint(std::int32_t index, std::int32_t& offset, vst3::ParamValue& value) override;
  vst3::tresult QMC_VST3_API addPoint(std::int32_t offset, vst3::ParamValue value, std::int32_t& index) override;
  vst3::ParamID id = 0;
  std::vector<std::pair<std::int32_t, double>> points;
};

class ParameterChanges : public vst3::IParameterChanges {
 public:
  static constexpr int kCapacity = 64;
  ParameterChanges() { queues.reserve(kCapacity); }
  vst3::tresult QMC_VST3_API queryInterface(const vst3::TUID iid, void** obj) override;
  std::uint32_t QMC_VST3_API addRef() override { return 1; }
  std::uint32_t QMC_VST3_API release() override { return 1; }
  std::int32_t QMC_VST3_API getParameterCount() override { return static_cast<std::int32_t>(queues.size()); }
  vst3::IParamValueQueue* QMC_VST3_API getParameterData(std::int32_t index) override;
  vst3::IParamValueQueue* QMC_VST3_API addParameterData(const vst3::ParamID& id, std::int32_t& index) override;
  void Add(vst3::ParamID id, std::int32_t offset, double value);
  std::vector<ParamValueQueue> queues;
};

class EventList : public vst3::IEventList {
 public:
  vst3::tresult QMC_VST3_API queryInterface(const vst3::TUID iid, void** obj) override;
  std::uint32_t QMC_VST3_API addRef() override { return 1; }
  std::uint32_t QMC_VST3_API release() override { return 1; }
  std::int32_t QMC_VST3_API getEventCount() override { return static_cast<std::int32_t>(events.size()); }
  vst3::tresult QMC_VST3_API getEvent(std::int32_t index, vst3::Event& event) override;
  vst3::tresult QMC_VST3_API addEvent(vst3::Event& event) override;
  std::vector<vst3::Event> events;
};

// A stream in memory; step limits how many bytes one read or write moves (0: no limit).
class MemoryStream : public vst3::IBStream {
 public:
  vst3::tresult QMC_VST3_API queryInterface(const vst3::TUID iid, void** obj) override;
  std::uint32_t QMC_VST3_API addRef() override { return 1; }
  std::uint32_t QMC_VST3_API release() override { return 1; }
  vst3::tresult QMC_VST3_API read(void* buffer, std::int32_t bytes, std::int32_t* bytesRead) override;
  vst3::tresult QMC_VST3_API write(void* buffer, std::int32_t bytes, std::int32_t* bytesWritten) override;
  vst3::tresult QMC_VST3_API seek(std::int64_t position, std::int32_t mode, std::int64_t* result) override;
  vst3::tresult QMC_VST3_API tell(std::int64_t* position) override;
  std::vector<std::uint8_t> data;
  std::size_t position = 0;
  std::int32_t step = 0;
  bool failWrites = false;
};

}  // namespace vst3test
