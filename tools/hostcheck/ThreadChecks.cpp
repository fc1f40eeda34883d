// Random host calls from three threads into one instance while its editor is open and ticking.
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

#include "tools/hostcheck/HostHelpers.h"
#include "tools/hostcheck/HostWindow.h"
#include "tools/hostcheck/RandomCalls.h"

namespace {

void RandomCallsWithEditor(CheckContext& context) {
  CheckHost host(context.Entry());
  if (!host.Valid()) return context.Fail("the entry returned no effect record");
  host.Open(44100.0f, 256);
  HostWindow window;
  if (host.Dispatch(effEditOpen, 0, 0, window.Handle()) != 1) context.Fail("the editor did not open");
  long badBlocks = 0;
  {
    RandomCalls calls(host, context.Seed());
    const int ticks = context.Count(150);
    for (int tick = 0; tick < ticks; ++tick) {
      HostWindow::Idle(8);
      if (tick % 50 == 49) {  // the editor closes and opens again under the calls
        host.Dispatch(effEditClose);
        host.Dispatch(effEditOpen, 0, 0, window.Handle());
      }
    }
    calls.Stop();
    badBlocks = calls.BadBlocks();
    if (calls.Calls() == 0) context.Fail("no host call was made");
  }
  host.Dispatch(effEditClose);
  if (badBlocks) context.Fail("%ld blocks did not pass through unchanged", badBlocks);
  ExpectHealthy(context, host, "random calls from three threads");
}

// A host that answers audioMasterAutomate with setParameter on the same thread, while another
// of its threads changes the sample rate (which waits for the audio lock under the plug-in
// lock): the plug-in must not call the host holding a lock, or both threads wait forever. One
// thread processes and feeds CC messages in (a plug-in that follows its unit tells the host
// from the audio path), and automates; the other changes the rate. A watchdog reports a hang.
void AutomationAnsweredInline(CheckContext& context) {
  CheckHost host(context.Entry());
  if (!host.Valid()) return context.Fail("the entry returned no effect record");
  host.Open(44100.0f, 64);
  host.answerAutomation = true;
  std::atomic<bool> stop{false};
  std::atomic<long> progress{0};
  std::thread audio([&] {
    AudioBuffers<float> buffers(host.Effect(), 64);
    Random random(context.Seed());
    VstMidiEvent event = {};
    event.type = kVstMidiType;
    event.byteSize = sizeof(VstMidiEvent);
    VstEventList<1> list = {};
    list.numEvents = 1;
    list.events[0] = reinterpret_cast<VstEvent*>(&event);
    while (!stop) {
      event.midiData[0] = static_cast<char>(0xB0 | random.Below(16));
      event.midiData[1] = static_cast<char>(random.Below(128));
      event.midiData[2] = static_cast<char>(random.Below(128));
      host.Effect()->dispatcher(host.Effect(), effProcessEvents, 0, 0, &list, 0.0f);
      host.Effect()->processReplacing(host.Effect(), buffers.inPointers.data(), buffers.outPointers.data(), 64);
      host.Effect()->setParameter(host.Effect(), random.Below(host.NumParams()), random.Unit());
      ++progress;
    }
  });
  std::thread rates([&] {
    const float rateList[] = {44100.0f, 48000.0f, 96000.0f};
    for (int i = 0; !stop; ++i) {
      host.Effect()->dispatcher(host.Effect(), effSetSampleRate, 0, 0, nullptr, rateList[i % 3]);
      ++progress;
    }
  });
  const int rounds = context.Count(200);
  long last = -1;
  for (int round = 0; round < rounds; ++round) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    if (round % 100 == 99) {  // a watchdog: nothing moved for half a second
      const long now = progress.load();
      if (now == last) {
        context.Fail("the audio thread and the sample-rate thread wait for each other");
        audio.detach();
        rates.detach();
        std::_Exit(1);  // the instance cannot be closed while its threads hang
      }
      last = now;
    }
  }
  stop = true;
  audio.join();
  rates.join();
  host.answerAutomation = false;
  ExpectHealthy(context, host, "automation answered on the same thread under a rate change");
}

// A host that closes while calls race in: a process call is held inside the instance, effClose
// starts on another thread and waits for it, and meanwhile three threads keep calling (each
// call must be turned away or served, never reach freed memory); then the held call ends and
// effClose completes. Run under the sanitizers, a call that touched the freed instance or gate
// shows.
void CloseWhileCallsRaceIn(CheckContext& context) {
  for (int round = 0; round < context.Count(20); ++round) {
    CheckHost host(context.Entry());
    if (!host.Valid()) return context.Fail("the entry returned no effect record");
    host.Open(44100.0f, 64);
    AEffect* effect = host.Effect();
    host.holdProcess = true;
    std::thread held([&] {
      AudioBuffers<float> buffers(effect, 64);
      effect->processReplacing(effect, buffers.inPointers.data(), buffers.outPointers.data(), 64);
    });
    while (!host.processHeld) std::this_thread::yield();
    std::atomic<bool> closed{false};
    std::thread closer([&] {
      effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
      closed = true;
    });
    std::atomic<bool> stop{false};
    std::vector<std::thread> racers;
    for (int t = 0; t < 3; ++t) {
      racers.emplace_back([&, t] {
        char text[64];
        Random random(context.Seed() + static_cast<std::uint64_t>(t));
        while (!stop) {
          const int index = random.Below(effect->numParams);
          switch (t) {
            case 0: effect->setParameter(effect, index, random.Unit()); break;
            case 1: effect->getParameter(effect, index); break;
            default: effect->dispatcher(effect, effGetParamDisplay, index, 0, text, 0.0f); break;
          }
        }
      });
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    if (closed) context.Fail("effClose returned while a process call was still inside");
    // The racers stop before the held call is let go: effClose is still waiting, so every
    // call they made began before it returned.
    stop = true;
    for (std::thread& racer : racers) racer.join();
    host.holdProcess = false;
    held.join();
    closer.join();
    host.ForgetClosedInstance();
    if (host.HostCallsAfterClose() != 0) context.Fail("the plug-in called the host after effClose");
  }
}

}  // namespace

void AddThreadChecks(CheckList& checks) {
  checks.push_back({"threads.random-calls-with-editor", RandomCallsWithEditor, true});
  checks.push_back({"threads.automation-answered-inline", AutomationAnsweredInline, true});
  checks.push_back({"threads.close-while-calls-race-in", CloseWhileCallsRaceIn, true});
}
