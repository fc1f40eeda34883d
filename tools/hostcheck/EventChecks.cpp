// Event lists through effProcessEvents, well-formed and not: every short MIDI message comes back
// to the host unchanged and in order, at once or within the following process calls, and
// nothing else in the list upsets the plug-in.
#include <algorithm>
#include <array>
#include <climits>
#include <cstring>
#include <memory>
#include <vector>

#include "tools/hostcheck/HostHelpers.h"

namespace {

constexpr int kBlock = 512;

// A VstEvents list of any length, holding pointers into event storage the caller keeps.
class EventList {
 public:
  explicit EventList(std::size_t count)
      : storage_(sizeof(VstEvents) + sizeof(VstEvent*) * (count > 2 ? count - 2 : 0), 0) {
    List()->numEvents = static_cast<VstInt32>(count);
  }
  VstEvents* List() { return reinterpret_cast<VstEvents*>(storage_.data()); }
  void Set(std::size_t i, void* event) { List()->events[i] = static_cast<VstEvent*>(event); }

 private:
  std::vector<unsigned char> storage_;  // zeroed: entries not set are null
};

VstMidiEvent Midi(unsigned char status, unsigned char data1, unsigned char data2, VstInt32 delta) {
  VstMidiEvent event;
  std::memset(&event, 0, sizeof(event));
  event.type = kVstMidiType;
  event.byteSize = sizeof(VstMidiEvent);
  event.deltaFrames = delta;
  event.midiData[0] = static_cast<char>(status);
  event.midiData[1] = static_cast<char>(data1);
  event.midiData[2] = static_cast<char>(data2);
  return event;
}

// Lets the plug-in hand over what it may hold back: a few process calls.
void ProcessSome(CheckHost& host) {
  AudioBuffers<float> buffers(host.Effect(), kBlock);
  for (int i = 0; i < 4; ++i) {
    host.Effect()->processReplacing(host.Effect(), buffers.inPointers.data(), buffers.outPointers.data(), kBlock);
  }
}

bool InTimeOrderWithinTheBlock(const std::vector<VstMidiEvent>& events) {
  for (std::size_t i = 0; i < events.size(); ++i) {
    if (events[i].deltaFrames < 0 || events[i].deltaFrames >= kBlock) return false;
    if (i > 0 && events[i].deltaFrames < events[i - 1].deltaFrames) return false;
  }
  return true;
}

// Compares what came back with the short messages sent: in the order sent where that was time
// order within the block; otherwise the same messages, each handed to the host inside the block
// (the plug-in may put a host's unsorted or out-of-block events into time order).
void ExpectThrough(CheckContext& context, CheckHost& host, const std::vector<VstMidiEvent>& sent, const char* what) {
  ProcessSome(host);
  const std::vector<ReceivedMidi> received = host.Midi();
  if (received.size() != sent.size()) {
    return context.Fail("%s: %zu MIDI events sent, %zu came back", what, sent.size(), received.size());
  }
  if (!InTimeOrderWithinTheBlock(sent)) {
    std::vector<std::array<unsigned char, 3>> expected, got;
    for (const VstMidiEvent& event : sent) {
      expected.push_back({static_cast<unsigned char>(event.midiData[0]), static_cast<unsigned char>(event.midiData[1]),
                          static_cast<unsigned char>(event.midiData[2])});
    }
    for (const ReceivedMidi& event : received) {
      got.push_back({event.bytes[0], event.bytes[1], event.bytes[2]});
      if (event.deltaFrames < 0 || event.deltaFrames >= kBlock) {
        return context.Fail("%s: an event came back at frame %d, outside the block", what, event.deltaFrames);
      }
    }
    std::sort(expected.begin(), expected.end());
    std::sort(got.begin(), got.end());
    if (expected != got) context.Fail("%s: the messages that came back are not the ones sent", what);
    return;
  }
  for (std::size_t i = 0; i < sent.size(); ++i) {
    if (std::memcmp(received[i].bytes.data(), sent[i].midiData, 3) != 0) {
      return context.Fail("%s: event %zu came back as %02X %02X %02X", what, i, received[i].bytes[0], received[i].bytes[1], received[i].bytes[2]);
    }
    const VstInt32 delta = sent[i].deltaFrames;
    if (delta >= 0 && delta < kBlock && received[i].deltaFrames != delta) {
      return context.Fail("%s: event %zu came back at frame %d, not %d", what, i, received[i].deltaFrames, delta);
    }
  }
}

void Lists(CheckContext& context) {
  CheckHost host(context.Entry());
  if (!host.Valid()) return context.Fail("the entry returned no effect record");
  host.Open(44100.0f, kBlock);
  ProcessSome(host);
  host.ClearMidi();
  Random random(context.Seed());
  for (std::size_t count : {std::size_t(0), std::size_t(1), std::size_t(2), std::size_t(2048)}) {
    std::vector<VstMidiEvent> events;
    for (std::size_t i = 0; i < count; ++i) {
      events.push_back(Midi(static_cast<unsigned char>(0x80 + random.Below(0x70)), static_cast<unsigned char>(random.Below(128)),
                            static_cast<unsigned char>(random.Below(128)), static_cast<VstInt32>(i * kBlock / (count ? count : 1))));
    }
    EventList list(count);
    for (std::size_t i = 0; i < count; ++i) list.Set(i, &events[i]);
    if (host.Dispatch(effProcessEvents, 0, 0, list.List()) != 1) context.Fail("effProcessEvents with %zu events did not answer 1", count);
    char what[32];
    std::snprintf(what, sizeof(what), "a list of %zu", count);
    ExpectThrough(context, host, events, what);
    host.ClearMidi();
  }
  ExpectHealthy(context, host, "event lists");
}

void Hostile(CheckContext& context) {
  CheckHost host(context.Entry());
  if (!host.Valid()) return context.Fail("the entry returned no effect record");
  host.Open(44100.0f, kBlock);
  ProcessSome(host);
  host.ClearMidi();

  std::vector<VstMidiEvent> shortOnes;
  // Unsorted deltas, and deltas beyond the block or before it.
  for (VstInt32 delta : {400, 3, 511, 0, 200, kBlock, kBlock * 10, INT_MAX, -1, INT_MIN}) {
    shortOnes.push_back(Midi(0x90, 60, 100, delta));
  }
  // Wrong byte sizes, on events that are still MIDI.
  for (VstInt32 size : {0, -1, 8, 1000, INT_MAX}) {
    VstMidiEvent event = Midi(0xB0, 7, 64, 10);
    event.byteSize = size;
    shortOnes.push_back(event);
  }
  // Unknown types and SysEx with no data, in events of the generic size.
  std::vector<VstEvent> others;
  for (VstInt32 type : {0, 2, 3, 4, 5, 7, 99, -1, INT_MAX}) {
    VstEvent event;
    std::memset(&event, 0x7f, sizeof(event));
    event.type = type;
    event.byteSize = sizeof(VstEvent);
    event.deltaFrames = 5;
    others.push_back(event);
  }
  std::vector<VstMidiSysexEvent> sysex;
  for (VstInt32 bytes : {0, 1, 100, -1, INT_MAX}) {
    VstMidiSysexEvent event;
    std::memset(&event, 0, sizeof(event));
    event.type = kVstSysExType;
    event.byteSize = 32;
    event.dumpBytes = bytes;
    event.sysexDump = nullptr;
    sysex.push_back(event);
  }
  // One list holding all of it, with null entries between.
  const std::size_t count = shortOnes.size() + others.size() + sysex.size() + 4;
  EventList list(count);
  std::size_t at = 0;
  list.Set(at++, nullptr);
  for (auto& event : shortOnes) list.Set(at++, &event);
  list.Set(at++, nullptr);
  for (auto& event : others) list.Set(at++, &event);
  for (auto& event : sysex) list.Set(at++, &event);
  list.Set(at++, nullptr);
  list.Set(at++, nullptr);
  if (host.Dispatch(effProcessEvents, 0, 0, list.List()) != 1) context.Fail("effProcessEvents did not answer 1");
  ExpectThrough(context, host, shortOnes, "a hostile list");
  host.ClearMidi();

  // A list that claims no events, or a negative count.
  EventList empty(2);
  empty.List()->numEvents = -5;
  host.Dispatch(effProcessEvents, 0, 0, empty.List());
  empty.List()->numEvents = INT_MIN;
  host.Dispatch(effProcessEvents, 0, 0, empty.List());
  host.Dispatch(effProcessEvents, 0, 0, nullptr);
  ProcessSome(host);
  if (host.MidiCount() != 0) context.Fail("%ld MIDI events came out of empty lists", host.MidiCount());
  ExpectHealthy(context, host, "hostile event lists");
}

}  // namespace

void AddEventChecks(CheckList& checks) {
  checks.push_back({"events.lists", Lists});
  checks.push_back({"events.hostile", Hostile});
}
