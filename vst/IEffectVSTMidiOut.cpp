// Outgoing MIDI: the plug-in's own CC messages leave from the queue inside the process
// callbacks, paced 1 ms apart in sample time; incoming MIDI passes through in the same call
// with its own delta frames. While no process call comes, both leave at once instead.
#include <atomic>
#include <cmath>
#include <cstring>
#include <windows.h>

#include "vst/IEffectVST.h"

namespace {
// Milliseconds from the system's coarse clock: a process call reads it every block, and the
// 100 ms idle test needs no finer step.
std::int64_t NowMs() {
  const std::int64_t now = static_cast<std::int64_t>(GetTickCount64());
  return now != 0 ? now : 1;  // 0 means "never"
}

void FillMidiEvent(VstMidiEvent& event, const IMidiMessage& message) {
  std::memset(&event, 0, sizeof(event));
  event.type = kVstMidiType;
  event.byteSize = sizeof(VstMidiEvent);
  event.deltaFrames = message.offset;
  event.midiData[0] = static_cast<char>(message.status);
  event.midiData[1] = static_cast<char>(message.data1);
  event.midiData[2] = static_cast<char>(message.data2);
}

// A host's delta outside the block (negative, or past its end) lands on the block's nearest frame.
IMidiMessage WithinBlock(IMidiMessage message, int frames) {
  const int lastFrame = frames > 0 ? frames - 1 : 0;
  message.offset = message.offset < 0 ? 0 : message.offset > lastFrame ? lastFrame : message.offset;
  return message;
}

// Hosts expect the events of one call in time order; equal times keep their order.
template <int N>
void SortByTime(VstEventList<N>& list) {
  for (int i = 1; i < list.numEvents; ++i) {
    VstEvent* event = list.events[i];
    int j = i;
    for (; j > 0 && list.events[j - 1]->deltaFrames > event->deltaFrames; --j) list.events[j] = list.events[j - 1];
    list.events[j] = event;
  }
}
}  // namespace

void IEffectVST::KeepAudioSettingsForHandOver() {
  const double rate = SampleRate();
  const double frames = rate > 0.0 && rate < 1.0e7 ? std::ceil(rate / 1000.0) : 1.0;
  framesPerControlChange_.store(frames < 1.0 ? 1 : static_cast<int>(frames), std::memory_order_relaxed);
  blockFrames_.store(BlockSize(), std::memory_order_relaxed);
}

bool IEffectVST::AudioIsRunning() const {
  if (suspended_.load(std::memory_order_relaxed)) return false;
  const std::int64_t last = lastProcessMs_.load(std::memory_order_relaxed);
  if (last == 0) return false;
  return NowMs() - last < kIdleAfter.count();
}

bool IEffectVST::SendMidiToHost(const IMidiMessage& message) {
  if ((AudioIsRunning() || MidiOnlyInProcess()) && throughCount_ < kMaxThroughEvents) {
    throughEvents_[throughCount_++] = message;
    return true;
  }
  if (MidiOnlyInProcess()) return false;  // a full block's worth waits already: this one is lost
  // More than one block holds, or no block will come: what is kept goes first, so nothing
  // overtakes it.
  SendKeptThroughEventsNow();
  return SendMidiNow(message);
}

void IEffectVST::SendKeptThroughEventsNow() {
  if (MidiOnlyInProcess()) return;  // they wait for the next process call
  const int kept = throughCount_;
  throughCount_ = 0;
  for (int i = 0; i < kept; ++i) SendMidiNow(throughEvents_[i]);
}

void IEffectVST::Close() {
  // An editor still open goes first: its window thread is no call the gate counts, and its
  // timer reaches into the plug-in.
  if (GetEditor()) DispatchEditor(effEditClose, nullptr);
  // The senders stop before anything is drained: their last sends land in the host copy.
  StopOwnSenders();
  if (MidiOnlyInProcess()) return;  // this host has no way to take them now
  {
    ScopedAudioLock audio(this);
    SendKeptThroughEventsNow();
  }
  if (hostCopy_.TryBeginDrain()) HandOverNow([this](IMidiMessage* message) { return hostCopy_.Pop(message); });
  if (MidiRoute() == IMidiRoute::kHost && ccQueue_.TryBeginDrain())
    HandOverNow([this](IMidiMessage* message) { return ccQueue_.Pop(message); });
}

bool IEffectVST::SendMidiNow(const IMidiMessage& message) {
  VstMidiEvent event;
  FillMidiEvent(event, WithinBlock(message, blockFrames_.load(std::memory_order_relaxed)));
  VstEventList<1> list = {};
  list.numEvents = 1;
  list.events[0] = reinterpret_cast<VstEvent*>(&event);
  return CallHost(audioMasterProcessEvents, 0, 0, &list) == 1;
}

void IEffectVST::SendBlockMidi(int frames) {
  lastProcessMs_.store(NowMs(), std::memory_order_relaxed);
  int count = 0;
  for (int i = 0; i < throughCount_; ++i) FillMidiEvent(blockEvents_[count++], WithinBlock(throughEvents_[i], frames));
  throughCount_ = 0;
  // An empty queue is left alone: a message queued later keeps at least the spacing from the
  // last one sent, since the frames carried over only shrink the wait it has already had.
  // The port sender's host copy goes first: it is older than anything still queued.
  int nextFrame = nextControlChangeFrame_.load(std::memory_order_relaxed);
  bool paced = false;
  if (!hostCopy_.Empty() && hostCopy_.TryBeginDrain()) {
    PaceIntoBlock(hostCopy_, frames, &count, &nextFrame);
    hostCopy_.EndDrain();
    paced = true;
  }
  if (MidiRoute() == IMidiRoute::kHost && !ccQueue_.Empty() && ccQueue_.TryBeginDrain()) {
    PaceIntoBlock(ccQueue_, frames, &count, &nextFrame);
    ccQueue_.EndDrain();
    paced = true;
  }
  if (paced) nextControlChangeFrame_.store(nextFrame > frames ? nextFrame - frames : 0, std::memory_order_relaxed);
  if (count == 0) return;
  blockList_.numEvents = count;
  blockList_.reserved = 0;
  for (int i = 0; i < count; ++i) blockList_.events[i] = reinterpret_cast<VstEvent*>(&blockEvents_[i]);
  SortByTime(blockList_);
  CallHost(audioMasterProcessEvents, 0, 0, &blockList_);
}

bool IEffectVST::TakeQuietBlock(int frames) {
  // What SendBlockMidi and AfterLocksReleased would find work in, cheapest tests first.
  if (frames > BlockSize() || anyDeferred_.load(std::memory_order_acquire) || !hostCopy_.Empty()) return false;
  if (MidiRoute() == IMidiRoute::kHost && !ccQueue_.Empty()) return false;
  if (!BlockBoundaryIsQuiet()) return false;
  // The idle rule decides only where MIDI may leave outside process calls.
  if (!MidiOnlyInProcess()) lastProcessMs_.store(NowMs(), std::memory_order_relaxed);
  return true;
}

template <class Source>
void IEffectVST::PaceIntoBlock(Source& source, int frames, int* count, int* nextFrame) {
  const int spacing = FramesPerControlChange();
  IMidiMessage message;
  while (*nextFrame < frames && *count < kMaxBlockEvents && source.Pop(&message)) {
    message.offset = *nextFrame;
    FillMidiEvent(blockEvents_[(*count)++], message);
    *nextFrame += spacing;
  }
}

void IEffectVST::SendWaitingMidiIfIdle() {
  // The emptiness tests first: they spare the clock read of AudioIsRunning on every call.
  if (MidiOnlyInProcess()) return;  // everything waits for the next process call
  const bool queueWaits = MidiRoute() == IMidiRoute::kHost && !ccQueue_.Empty();
  if ((hostCopy_.Empty() && !queueWaits) || AudioIsRunning()) return;
  // Pairs with the fence after a drain ends (below): either this thread sees that drain ended
  // and drains itself, or that thread sees what this one queued.
  std::atomic_thread_fence(std::memory_order_seq_cst);
  // A process call or another thread's hand-over that is sending them right now holds the
  // drain. The port has had the host copy's messages already, so they leave the ring; the
  // queue's messages are only shown and stay owed until a process call hands them over.
  // A message queued while another thread ends its drain finds the drain held: the drainer
  // looks again once it has let go, so that message is not left waiting for the next call.
  while (!hostCopy_.Empty() && hostCopy_.TryBeginDrain()) {
    HandOverNow([this](IMidiMessage* message) { return hostCopy_.Pop(message); });
    hostCopy_.EndDrain();
    std::atomic_thread_fence(std::memory_order_seq_cst);
  }
  if (!queueWaits) return;
  while (ccQueue_.WaitsUnshown() && ccQueue_.TryBeginDrain()) {
    HandOverNow([this](IMidiMessage* message) { return ccQueue_.TakeToShow(message); },
                [this](const IMidiMessage& message) { ccQueue_.ShownMessageTaken(message); });
    ccQueue_.EndDrain();
    std::atomic_thread_fence(std::memory_order_seq_cst);
  }
}

template <class Take, class Taken>
void IEffectVST::HandOverNow(Take take, Taken taken) {
  // Its own buffers: a process call may be sending through events from the block buffers.
  constexpr int kBatch = static_cast<int>(CCForwardRing::kCapacity);
  VstMidiEvent events[kBatch];
  VstEventList<kBatch> list = {};
  const int spacing = FramesPerControlChange();
  IMidiMessage messages[kBatch];
  int offset = 0;
  bool allTaken = true;
  bool more = true;
  while (more) {
    list.numEvents = 0;
    while (list.numEvents < kBatch && (more = take(&messages[list.numEvents]))) {
      IMidiMessage& message = messages[list.numEvents];
      message.offset = offset;
      offset += spacing;
      FillMidiEvent(events[list.numEvents], message);
      list.events[list.numEvents] = reinterpret_cast<VstEvent*>(&events[list.numEvents]);
      ++list.numEvents;
    }
    if (list.numEvents == 0) continue;
    if (CallHost(audioMasterProcessEvents, 0, 0, &list) != 1) {
      allTaken = false;
      continue;
    }
    for (int i = 0; i < list.numEvents; ++i) taken(messages[i]);
  }
  // A host that applies these to its next block must not see the next process call's
  // messages before them: pacing there starts after the last one given here. A host that did
  // not answer 1 did not take them (some never take MIDI outside process): its next process
  // call gets them again from its first frame on.
  if (!allTaken) return;
  int next = nextControlChangeFrame_.load(std::memory_order_relaxed);
  while (next < offset && !nextControlChangeFrame_.compare_exchange_weak(next, offset, std::memory_order_relaxed)) {
  }
}
