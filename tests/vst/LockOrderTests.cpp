// Guards the rule that the plug-in never calls the host while holding a lock the host could
// need to call back in: a host that answers audioMasterAutomate with setParameter on the same
// thread, while another of its threads changes the sample rate, must not hang.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "controller/QuenMarzelController.h"
#include "support/EmulatedWine.h"
#include "support/TempFolder.h"
#include "support/WhilePluginLockHeld.h"
#include "vst/PluginEntry.h"

namespace {
using Clock = std::chrono::steady_clock;

std::atomic<AEffect*> g_effect{nullptr};
std::atomic<bool> g_raceSampleRate{false};
std::atomic<int> g_automateCalls{0};
std::unique_ptr<std::thread> g_sampleRateThread;

// Answers audioMasterAutomate as some hosts do: setParameter on the same thread. When told,
// it first has another thread change the sample rate and waits until that thread holds the
// plug-in lock (and so waits for the audio lock) or has finished.
VstIntPtr VSTCALLBACK AnsweringHost(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr, void*, float opt) {
  if (opcode == audioMasterVersion) return 2400;
  if (opcode != audioMasterAutomate || !effect) return 0;
  ++g_automateCalls;
  if (g_raceSampleRate.exchange(false)) {
    auto* plugin = static_cast<QuenMarzelController*>(effect->object);
    auto finished = std::make_shared<std::atomic<bool>>(false);
    g_sampleRateThread = std::make_unique<std::thread>([effect, finished] {
      effect->dispatcher(effect, effSetSampleRate, 0, 0, nullptr, 48000.0f);
      *finished = true;
    });
    for (;;) {
      if (*finished) break;
      if (!plugin->TryEnterLock()) break;  // the other thread has it
      plugin->LeaveLock();
      std::this_thread::yield();
    }
  }
  effect->setParameter(effect, index, opt);
  return 0;
}

// Answers the block's events (handed over inside process, under the audio lock) with a
// setParameter on the same thread.
VstIntPtr VSTCALLBACK SetsInsideProcessHost(AEffect* effect, VstInt32 opcode, VstInt32, VstIntPtr, void*, float) {
  if (opcode == audioMasterVersion) return 2400;
  if (opcode == audioMasterProcessEvents && effect) effect->setParameter(effect, 7, 33.0f / 127.0f);
  return 0;
}

void ProcessBlock(AEffect* effect) {
  std::vector<float> in(64, 0.0f), out(64, 0.0f);
  float* inputs[] = {in.data(), in.data()};
  float* outputs[] = {out.data(), out.data()};
  effect->processReplacing(effect, inputs, outputs, 64);
}

void SendMidi(AEffect* effect, std::uint8_t status, std::uint8_t data1, std::uint8_t data2) {
  VstMidiEvent event = {};
  event.type = kVstMidiType;
  event.byteSize = sizeof(VstMidiEvent);
  event.midiData[0] = static_cast<char>(status);
  event.midiData[1] = static_cast<char>(data1);
  event.midiData[2] = static_cast<char>(data2);
  VstEventList<1> list = {};
  list.numEvents = 1;
  list.events[0] = reinterpret_cast<VstEvent*>(&event);
  effect->dispatcher(effect, effProcessEvents, 0, 0, &list, 0.0f);
}
}  // namespace

TEST(LockOrder, AHostAnsweringAutomationWithSetParameterWhileAnotherThreadChangesTheRateDoesNotHang) {
  SKIP_WHERE_THREADS_CANNOT_RUN_SIDE_BY_SIDE();
  AEffect* effect = CreatePluginInstance(&AnsweringHost);
  ASSERT_NE(effect, nullptr);
  auto* plugin = static_cast<QuenMarzelController*>(effect->object);
  effect->dispatcher(effect, effOpen, 0, 0, nullptr, 0.0f);
  effect->dispatcher(effect, effSetBlockSize, 0, 64, nullptr, 0.0f);
  effect->dispatcher(effect, effMainsChanged, 0, 1, nullptr, 0.0f);
  TempFolder settings;  // "Follow the Unit" is remembered: in a folder of this test's own
  plugin->MidiOutput().LoadSettings(settings.Path());
  plugin->MidiOutput().SetFollowUnit(true);
  ProcessBlock(effect);

  // The unit turns its Drive knob; the host is told at the next block.
  SendMidi(effect, 0xB0, 14, 42);
  g_raceSampleRate = true;
  std::atomic<bool> done{false};
  std::thread audio([&] {
    ProcessBlock(effect);
    done = true;
  });
  const Clock::time_point limit = Clock::now() + std::chrono::seconds(10);
  while (!done && Clock::now() < limit) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  if (!done) {
    // Hung: the threads cannot be freed; leave them to the end of the process.
    audio.detach();
    if (g_sampleRateThread) g_sampleRateThread->detach();
    FAIL() << "the process call and the sample-rate change wait for each other";
  }
  audio.join();
  if (g_sampleRateThread) g_sampleRateThread->join();
  g_sampleRateThread.reset();
  EXPECT_EQ(g_automateCalls.load(), 1);
  float value = effect->getParameter(effect, 6);
  EXPECT_FLOAT_EQ(value, 42.0f / 127.0f);
  effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
}

// A setParameter arriving on a thread that holds the audio lock does not wait for the plug-in
// lock; the value is applied once the locks are free.
TEST(LockOrder, SetParameterInsideProcessDoesNotWaitForThePluginLock) {
  SKIP_WHERE_THREADS_CANNOT_RUN_SIDE_BY_SIDE();
  AEffect* effect = CreatePluginInstance(&SetsInsideProcessHost);
  ASSERT_NE(effect, nullptr);
  auto* plugin = static_cast<QuenMarzelController*>(effect->object);
  effect->dispatcher(effect, effOpen, 0, 0, nullptr, 0.0f);
  effect->dispatcher(effect, effSetBlockSize, 0, 64, nullptr, 0.0f);
  effect->dispatcher(effect, effMainsChanged, 0, 1, nullptr, 0.0f);
  ProcessBlock(effect);
  effect->setParameter(effect, 6, 0.5f);  // something for the next block to hand over
  EXPECT_TRUE(FinishesWhilePluginLockHeld(*plugin, [&] { ProcessBlock(effect); }))
      << "a process call waited for the plug-in lock";
  ProcessBlock(effect);  // the locks are free at its end
  EXPECT_FLOAT_EQ(effect->getParameter(effect, 7), 33.0f / 127.0f);
  effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
}
