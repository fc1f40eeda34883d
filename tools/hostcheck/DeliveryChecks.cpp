// Delivery of the plug-in's own CC messages: a host may drop MIDI handed to it outside a
// process call (many do), so every CC the plug-in hands over then must be handed over again
// inside the next process calls, with its latest value and at least 1 ms apart. Two everyday
// cases: a state restored before the first process call (a project opening) and changes made
// while the host has the plug-in suspended.
#include <map>
#include <utility>
#include <vector>

#include "tools/hostcheck/HostHelpers.h"

namespace {

constexpr int kBlock = 64;
constexpr float kRate = 44100.0f;
constexpr long kFramesPerMs = 45;  // 44.1 kHz, one millisecond rounded up

using Key = std::pair<int, int>;  // status, CC number

// The latest value of every control change in the events, by status and number.
std::map<Key, int> LatestValues(const std::vector<ReceivedMidi>& events) {
  std::map<Key, int> latest;
  for (const ReceivedMidi& event : events)
    if ((event.bytes[0] & 0xF0) == 0xB0) latest[{event.bytes[0], event.bytes[1]}] = event.bytes[2];
  return latest;
}

// Runs blocks until one hands nothing over (at most `limit`) and checks that what was handed
// over outside comes again inside, latest value last, 1 ms apart.
void ExpectHandedOverInsideProcess(CheckContext& context, CheckHost& host, const std::map<Key, int>& outside,
                                   const char* when) {
  AudioBuffers<float> buffers(host.Effect(), kBlock);
  std::map<Key, int> inside;
  long lastFrame = -1;
  int quietBlocks = 0;
  for (long block = 0; block < 4000 && quietBlocks < 50; ++block) {
    host.ClearMidi();
    host.Effect()->processReplacing(host.Effect(), buffers.inPointers.data(), buffers.outPointers.data(), kBlock);
    const std::vector<ReceivedMidi> events = host.Midi();
    quietBlocks = events.empty() ? quietBlocks + 1 : 0;
    for (const ReceivedMidi& event : events) {
      if ((event.bytes[0] & 0xF0) != 0xB0) continue;
      const long frame = block * kBlock + event.deltaFrames;
      if (lastFrame >= 0 && frame - lastFrame < kFramesPerMs)
        context.Fail("%s: two CC messages %ld frames apart inside process calls", when, frame - lastFrame);
      lastFrame = frame;
      inside[{event.bytes[0], event.bytes[1]}] = event.bytes[2];
    }
  }
  for (const auto& entry : outside) {
    const auto found = inside.find(entry.first);
    if (found == inside.end()) {
      context.Fail("%s: CC %d (status %#x) was handed over only outside process calls", when, entry.first.second,
                   entry.first.first);
    } else if (found->second != entry.second) {
      context.Fail("%s: CC %d came inside process calls with %d, last handed over with %d", when, entry.first.second,
                   found->second, entry.second);
    }
  }
}

void RestoreBeforeFirstProcess(CheckContext& context) {
  Random random(context.Seed());
  for (int round = 0; round < context.Count(5); ++round) {
    CheckHost source(context.Entry());
    if (!source.Valid()) return context.Fail("the entry returned no effect record");
    source.Open();
    for (int i = 0; i < source.NumParams(); ++i) source.Effect()->setParameter(source.Effect(), i, random.Unit());
    void* data = nullptr;
    const VstIntPtr length = source.Dispatch(effGetChunk, 0, 0, &data);
    std::vector<unsigned char> chunk;
    if (length > 0 && data) chunk.assign(static_cast<unsigned char*>(data), static_cast<unsigned char*>(data) + length);

    // As a host opening a project does: open, restore (parameters, then the chunk), and only
    // then resume and process.
    CheckHost host(context.Entry());
    host.Dispatch(effOpen);
    host.Dispatch(effSetSampleRate, 0, 0, nullptr, kRate);
    host.Dispatch(effSetBlockSize, 0, kBlock);
    for (int i = 0; i < host.NumParams(); ++i) host.Effect()->setParameter(host.Effect(), i, random.Unit());
    if (!chunk.empty()) host.Dispatch(effSetChunk, 0, static_cast<VstIntPtr>(chunk.size()), chunk.data());
    const std::map<Key, int> outside = LatestValues(host.Midi());
    host.Dispatch(effMainsChanged, 0, 1);
    ExpectHandedOverInsideProcess(context, host, outside, "restore before the first process call");
  }
}

void ChangesWhileSuspended(CheckContext& context) {
  Random random(context.Seed());
  for (int round = 0; round < context.Count(5); ++round) {
    CheckHost host(context.Entry());
    if (!host.Valid()) return context.Fail("the entry returned no effect record");
    host.Open(kRate, kBlock);
    AudioBuffers<float> buffers(host.Effect(), kBlock);
    for (int block = 0; block < 20; ++block)
      host.Effect()->processReplacing(host.Effect(), buffers.inPointers.data(), buffers.outPointers.data(), kBlock);
    host.Dispatch(effMainsChanged, 0, 0);
    host.ClearMidi();
    for (int i = 0; i < host.NumParams(); ++i) host.Effect()->setParameter(host.Effect(), i, random.Unit());
    const std::map<Key, int> outside = LatestValues(host.Midi());
    host.Dispatch(effMainsChanged, 0, 1);
    ExpectHandedOverInsideProcess(context, host, outside, "changes while suspended");
  }
}

}  // namespace

void AddDeliveryChecks(CheckList& checks) {
  checks.push_back({"delivery.restore-before-first-process", RestoreBeforeFirstProcess, false});
  checks.push_back({"delivery.changes-while-suspended", ChangesWhileSuspended, false});
}
