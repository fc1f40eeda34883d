// The real-time path: process calls, incoming events and host automation allocate no memory
// and make no waiting call once the host has announced its block size. Counted per thread
// by CallCounter, so the host's own set-up around the counted span does not show.
#include <cstring>
#include <vector>

#include "tools/hostcheck/CallCounter.h"
#include "tools/hostcheck/HostHelpers.h"

namespace {

constexpr int kBlock = 512;

// Everything a round hands to the plug-in, built before counting starts so that no buffer or event
// list has to be allocated inside the counted span.
struct Workload {
  // The header plus 64 pointers is enough for entries 0 to 63, however many entries VstEvents
  // itself declares.
  explicit Workload(AEffect* effect) : f(effect, kBlock), d(effect, kBlock), list(sizeof(VstEvents) + 64 * sizeof(VstEvent*), 0) {
    Random random(5);
    f.FillInputs(random);
    d.FillInputs(random);
    // Reaches its final size before the loop takes addresses of its elements; a later resize could
    // move them and leave the pointers in list dangling.
    events.resize(64);
    VstEvents* l = reinterpret_cast<VstEvents*>(list.data());
    l->numEvents = 64;
    for (int i = 0; i < 64; ++i) {
      VstMidiEvent& e = events[static_cast<std::size_t>(i)];
      std::memset(&e, 0, sizeof(e));
      e.type = kVstMidiType;
      e.byteSize = sizeof(VstMidiEvent);
      // Offsets run 0, 8, 16 up to 504, so all events fall inside a 512-frame block.
      e.deltaFrames = i * 8;
      e.midiData[0] = static_cast<char>(0x90);
      e.midiData[1] = static_cast<char>(i);
      e.midiData[2] = 100;
      l->events[i] = reinterpret_cast<VstEvent*>(&e);
    }
  }
  AudioBuffers<float> f;
  AudioBuffers<double> d;
  std::vector<VstMidiEvent> events;
  std::vector<unsigned char> list;
};

// The events go in just before a full-length block. The other two lengths vary by round, 256 to
// 262 and 508 to 512 frames, and must not exceed kBlock, the size of the buffers and the size
// announced to the plug-in.
void RunProcessCalls(CheckHost& host, Workload& w, int round) {
  AEffect* e = host.Effect();
  e->dispatcher(e, effProcessEvents, 0, 0, w.list.data(), 0.0f);
  e->processReplacing(e, w.f.inPointers.data(), w.f.outPointers.data(), kBlock);
  e->process(e, w.f.inPointers.data(), w.f.outPointers.data(), kBlock / 2 + round % 7);
  e->processDoubleReplacing(e, w.d.inPointers.data(), w.d.outPointers.data(), kBlock - round % 5);
}

void RunParameterChanges(CheckHost& host, Workload& w, int round) {
  AEffect* e = host.Effect();
  for (int i = 0; i < e->numParams; ++i) {
    // Gives steps of 1/127 from 0 to 1 that differ from one round to the next: round 1, parameter
    // 2 gives (37 + 22) % 128 = 59, about 0.465.
    e->setParameter(e, i, static_cast<float>((round * 37 + i * 11) % 128) / 127.0f);
    e->getParameter(e, i);
  }
  // Work that a parameter change leaves for the next process call is counted in the same round.
  e->processReplacing(e, w.f.inPointers.data(), w.f.outPointers.data(), kBlock);
}

template <typename Body>
void Count(CheckContext& context, const char* what, Body body) {
  CheckHost host(context.Entry());
  if (!host.Valid()) return context.Fail("the entry returned no effect record");
  host.Open(44100.0f, kBlock);
  Workload workload(host.Effect());
  // These rounds run uncounted, so allocations made only on first use do not fail the check.
  for (int round = 0; round < 4; ++round) body(host, workload, round);  // warm up
  const int rounds = context.Count(50);
  long allocations = 0, blocking = 0;
  for (int round = 0; round < rounds; ++round) {
    host.ClearMidi();  // keeps the host's record within its reserved room
    CallCounter::Start();
    body(host, workload, round);
    const CallCounter::Counts counts = CallCounter::Stop();
    allocations += counts.allocations;
    blocking += counts.blockingCalls;
  }
  // The totals cover all rounds, so a single call in one round is enough to fail.
  if (allocations || blocking) {
    context.Fail("%s: %ld allocations and %ld blocking calls in %d rounds", what, allocations, blocking, rounds);
  }
}

void ProcessCalls(CheckContext& context) { Count(context, "process calls and incoming events", RunProcessCalls); }
void ParameterChanges(CheckContext& context) { Count(context, "host automation", RunParameterChanges); }

// The counter sees the plug-in's own allocations: making an instance allocates.
void CounterWorks(CheckContext& context) {
  CallCounter::Start();
  AEffect* effect = context.Entry()(&CheckHost::Callback);
  const CallCounter::Counts counts = CallCounter::Stop();
  // No CheckHost owns this instance, so it is closed by hand, after Stop has taken the counts.
  if (effect) effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
  if (!effect || counts.allocations < 1) context.Fail("the allocation counter saw nothing while an instance was made");
}

}  // namespace

void AddAudioPathChecks(CheckList& checks) {
  checks.push_back({"audio.counter-works", CounterWorks});
  checks.push_back({"audio.process-calls", ProcessCalls});
  checks.push_back({"audio.parameter-changes", ParameterChanges});
}
