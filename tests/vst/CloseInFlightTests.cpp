// Guards effClose against calls in flight: the instance is freed only after every call that
// was running or waiting for its lock has left (run under ThreadSanitizer/AddressSanitizer).
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "controller/QuenMarzelController.h"
#include "support/EmulatedWine.h"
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
}  // namespace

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
