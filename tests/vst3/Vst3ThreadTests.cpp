// Guards the VST3 plug-in against a host's threads: what the controller tells the host from a
// thread other than the UI thread, or from inside a host call (a state restore) on the UI thread,
// waits for the UI thread's next turn (its run loop on Linux, its message queue on Windows), and
// processing on one thread while another changes values, saves and
// restores the state and a third reads values and texts loses nothing and breaks nothing (run
// under ThreadSanitizer too).
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "Vst3PluginFixture.h"

using namespace vst3;

namespace vst3test {
namespace {

TEST_F(Vst3PluginTest, CallsFromOtherThreadsReachTheHandlerOnTheUiThreadOnly) {
  Create();
  MemoryStream saved;
  ASSERT_EQ(component->getState(&saved), kResultOk);
  const std::size_t before = handler.Calls().size();
  // A host that restores on a worker thread: the restart it causes waits for the UI thread.
  saved.position = 0;
  std::thread worker([&] { EXPECT_EQ(component->setState(&saved), kResultOk); });
  worker.join();
  EXPECT_EQ(handler.Calls().size(), before) << "nothing reached the host off its UI thread";
#if !defined(_WIN32)
  ASSERT_EQ(runLoop.timers.size(), 1u) << "the host's run loop serves the UI calls";
#endif
  ServeUiThread();
  const std::vector<HandlerCall> calls = handler.Calls();
  ASSERT_EQ(calls.size(), before + 1);
  EXPECT_EQ(calls.back().kind, HandlerCall::kRestart);
  EXPECT_EQ(calls.back().thread, std::this_thread::get_id());
  component->terminate();
  EXPECT_TRUE(runLoop.timers.empty()) << "terminate takes the timer back";
  ServeUiThread();  // nothing is left to reach a terminated component
}

// Restores the saved state on the UI thread as a host that holds its locks through the call does,
// with the host's value and activation calls that may follow inside the same locks.
void RestoreInsideHostLocks(IComponent* component, IEditController* controller, ComponentHandler& handler,
                            MemoryStream* saved) {
  const HostBusy busy(handler);
  saved->position = 0;
  EXPECT_EQ(component->setState(saved), kResultOk);
  saved->position = 0;
  EXPECT_EQ(controller->setComponentState(saved), kResultOk);
  MemoryStream controllerState;
  EXPECT_EQ(controller->setState(&controllerState), kResultOk);
  EXPECT_EQ(controller->setParamNormalized(kDrive, controller->getParamNormalized(kDrive)), kResultOk);
  EXPECT_EQ(component->setActive(0), kResultOk);
  EXPECT_EQ(component->setActive(1), kResultOk);
}

void ExpectNothingWhileHostBusy(const std::vector<HandlerCall>& calls) {
  for (const HandlerCall& call : calls) EXPECT_FALSE(call.whileHostBusy) << "call " << call.kind << " came inside the host's call";
}

TEST_F(Vst3PluginTest, ARestoreOnTheUiThreadRescansOnTheNextUiTurnNotInsideTheHostsCall) {
  Create();
  Activate();
  ASSERT_EQ(controller->setParamNormalized(kDrive, 99.0 / 127.0), kResultOk);
  MemoryStream saved;
  ASSERT_EQ(component->getState(&saved), kResultOk);
  ASSERT_EQ(controller->setParamNormalized(kDrive, 5.0 / 127.0), kResultOk);
  ServeUiThread();
  const std::size_t before = handler.Calls().size();

  RestoreInsideHostLocks(component, controller, handler, &saved);
  EXPECT_NEAR(controller->getParamNormalized(kDrive), 99.0 / 127.0, 1e-6) << "the state is in at once";
  EXPECT_EQ(handler.Calls().size(), before) << "nothing reached the host inside its own calls";

  ServeUiThread();
  const std::vector<HandlerCall> calls = handler.Calls();
  ExpectNothingWhileHostBusy(calls);
  ASSERT_EQ(calls.size(), before + 1);
  EXPECT_EQ(calls.back().kind, HandlerCall::kRestart);
  EXPECT_EQ(calls.back().id & kParamValuesChanged, static_cast<ParamID>(kParamValuesChanged));
  EXPECT_EQ(calls.back().thread, std::this_thread::get_id());
  ServeUiThread();
  EXPECT_EQ(handler.Calls().size(), before + 1) << "the rescan goes once";
}

TEST_F(Vst3PluginTest, CallsWaitingFromAnotherThreadStayOutOfTheHostsCallsToo) {
  Create();
  Activate();
  MemoryStream saved;
  ASSERT_EQ(component->getState(&saved), kResultOk);
  const std::size_t before = handler.Calls().size();
  saved.position = 0;
  std::thread worker([&] { EXPECT_EQ(component->setState(&saved), kResultOk); });  // its rescan waits
  worker.join();
  RestoreInsideHostLocks(component, controller, handler, &saved);
  EXPECT_EQ(handler.Calls().size(), before);
  ServeUiThread();
  const std::vector<HandlerCall> calls = handler.Calls();
  ExpectNothingWhileHostBusy(calls);
  ASSERT_GT(calls.size(), before);
  for (std::size_t i = before; i < calls.size(); ++i) {
    EXPECT_EQ(calls[i].kind, HandlerCall::kRestart);
    EXPECT_EQ(calls[i].thread, std::this_thread::get_id());
  }
}

#if !defined(_WIN32)
// A host with no run loop (Ardour offers one only with an editor open) gives the plug-in no UI
// turn of its own: what waits stays out of every host call, including the value sets Ardour makes
// inside its own restore, and terminate drops it.
TEST_F(Vst3PluginTest, WithoutARunLoopNothingReachesTheHostInsideItsCalls) {
  application.runLoop = nullptr;
  Create();
  Activate();
  MemoryStream saved;
  ASSERT_EQ(component->getState(&saved), kResultOk);
  RestoreInsideHostLocks(component, controller, handler, &saved);
  ServeUiThread();
  ExpectNothingWhileHostBusy(handler.Calls());
  EXPECT_EQ(component->terminate(), kResultOk);
}
#endif

TEST_F(Vst3PluginTest, ProcessingBesideChangesAndStatesOnAnotherThreadKeepsEveryValue) {
  Create();
  Activate();
  MemoryStream saved;
  ASSERT_EQ(component->getState(&saved), kResultOk);
  std::atomic<bool> done{false};
  std::thread audio([&] {
    while (!done.load()) {
      ParameterChanges changes;
      changes.Add(kFilterMode, 3, 0.5);
      Process(&changes);
    }
  });
  // A host that reads values and texts from a thread of its own meanwhile (several do).
  std::thread reader([&] {
    String128 text = {};
    while (!done.load()) {
      controller->getParamNormalized(kDrive);
      controller->getParamStringByValue(kFilterMode, 1.0, text);
      ParamID id = 0;
      midiMapping->getMidiControllerAssignment(0, 3, kDriveCc, id);
    }
  });
  for (int round = 0; round < 200; ++round) {
    controller->setParamNormalized(kDrive, (round % 128) / 127.0);
    controller->getParamNormalized(kFilterMode);
    MemoryStream state;
    component->getState(&state);
    saved.position = 0;
    if (round % 20 == 0) component->setState(&saved);
    ServeUiThread();
  }
  done.store(true);
  audio.join();
  reader.join();
  controller->setParamNormalized(kDrive, 42.0 / 127.0);
  EXPECT_NEAR(controller->getParamNormalized(kDrive), 42.0 / 127.0, 1e-6);
  const std::vector<std::array<int, 3>> sent = CcsOf(ProcessUntilQuiet());
  ASSERT_FALSE(sent.empty());
  int lastDrive = -1;
  for (const auto& cc : sent) if (cc[1] == kDriveCc) lastDrive = cc[2];
  EXPECT_EQ(lastDrive, 42) << "the newest value leaves last";
}

}  // namespace
}  // namespace vst3test
