// Guards effClose against calls in flight: the instance is freed only after every call that
// was running or waiting for its lock has left (run under ThreadSanitizer/AddressSanitizer).
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

#include "controller/QuenMarzelController.h"
#include "support/EmulatedWine.h"
#include "vst/CallGate.h"
#include "vst/PluginEntry.h"

namespace {
std::atomic<bool> g_holdProcess{false};
std::atomic<bool> g_processHeld{false};

// A host whose audioMasterWantMidi (made at the start of every process call) blocks while told.
VstIntPtr VSTCALLBACK BlockingHost(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float) {
  if (opcode == audioMasterWantMidi && g_holdProcess) {
    g_processHeld = true;
    while (g_holdProcess) std::this_thread::yield();
  }
  return 0;
}

// A host call held inside the gate, after it has counted itself in and before it has read
// anything else.
struct GatePause {
  std::promise<void> reached;
  std::atomic<bool> closeReturned{false};
  std::atomic<bool> closeReturnedWhileHeld{false};
};
std::atomic<GatePause*> g_gatePause{nullptr};

// [the held call's thread] Holds the first call that passes until effClose has begun turning
// calls away (it sets the flag before it waits) or has returned, which it must not do while a
// call is counted in.
void HoldUntilCloseBegins(const CallGateBlock& block) {
  GatePause* pause = g_gatePause.exchange(nullptr);
  if (!pause) return;
  pause->reached.set_value();
  while (!pause->closeReturned && !block.closing.load()) std::this_thread::yield();
  pause->closeReturnedWhileHeld = pause->closeReturned.load();
}
}  // namespace

// The call has the way in but has touched nothing: effClose must wait for it, and the call,
// let go, must see the gate closing and turn back before it reaches the freed instance.
TEST(CloseInFlight, CloseWaitsForACallHeldBetweenCountingInAndReadingTheInstance) {
  SKIP_WHERE_THREADS_CANNOT_RUN_SIDE_BY_SIDE();
  AEffect* effect = CreatePluginInstance(&BlockingHost);
  ASSERT_NE(effect, nullptr);
  GatePause pause;
  std::future<void> reached = pause.reached.get_future();
  g_gatePause = &pause;
  callGatePauseHook = &HoldUntilCloseBegins;

  VstIntPtr answer = -1;
  std::thread call([&] { answer = effect->dispatcher(effect, effGetVstVersion, 0, 0, nullptr, 0.0f); });
  reached.wait();
  effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
  pause.closeReturned = true;
  call.join();
  callGatePauseHook = nullptr;

  EXPECT_FALSE(pause.closeReturnedWhileHeld);
  EXPECT_EQ(answer, 0);  // turned away, not answered from a closed instance
}

TEST(CloseInFlight, CloseWaitsForARunningCallAndOneWaitingForTheLock) {
  SKIP_WHERE_THREADS_CANNOT_RUN_SIDE_BY_SIDE();
  AEffect* effect = CreatePluginInstance(&BlockingHost);
  ASSERT_NE(effect, nullptr);
  auto* plugin = static_cast<QuenMarzelController*>(effect->object);
  float sample[64] = {};
  float* channels[2] = {sample, sample};

  g_holdProcess = true;
  std::thread audio([&] { effect->processReplacing(effect, channels, channels, 64); });
  while (!g_processHeld) std::this_thread::yield();
  // A new sample rate waits for the audio lock that the held process call has.
  std::thread automation([&] { effect->dispatcher(effect, effSetSampleRate, 0, 0, nullptr, 48000.0f); });
  while (plugin->CallsInFlight() < 2) std::this_thread::yield();

  std::atomic<bool> closed{false};
  std::thread closer([&] {
    effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
    closed = true;
  });
  for (int i = 0; i < 1000; ++i) std::this_thread::yield();
  EXPECT_FALSE(closed);  // both calls are still inside
  g_holdProcess = false;
  audio.join();
  automation.join();
  closer.join();
  EXPECT_TRUE(closed);
}
