// Random VST3 calls from three host threads into one instance for a while: a processing thread
// (blocks of any length with parameter changes and MIDI), the UI thread (values, texts, states,
// and the editor opening and closing where there is a display) and another host thread (reads,
// texts, the MIDI map, state saves, as hosts make from their worker threads).
#include <atomic>
#include <cstdio>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "tools/hostcheck/Vst3EditorParent.h"
#include "tools/hostcheck/Vst3Instance.h"
#include "vst3/Vst3Abi.h"

using namespace vst3;

namespace {

// Puts one started instance under overlapping calls: two spawned threads loop over audio and host
// calls while the calling thread sets values, loads states and reopens the editor. The workers end
// on a shared atomic flag and report through atomic counters. Neither is handed the CheckContext,
// so the calling thread turns the counts into faults once both have joined. Each thread draws from
// a Random of its own, so a seed repeats each thread's choices, though not how they interleave.
constexpr const char* kRandomCallsName = "vst3.threads.random-calls-with-editor";

// The editor's view, open in the parent while it lives.
class OpenEditor {
 public:
  // The frame gets its run loop before setFrame hands it to the view, as a view may ask for it
  // from then on. A null view or a refused attach leaves Attached() false.
  OpenEditor(Vst3Instance& instance, Vst3EditorParent& parent) {
#if !defined(_WIN32)
    frame_.runLoop = &instance.runLoop;
#endif
    view_ = instance.controller->createView(kViewTypeEditor);
    if (!view_) return;
    view_->setFrame(&frame_);
    attached_ = view_->attached(parent.Handle(), parent.PlatformType()) == kResultOk;
  }
  // Undoes the constructor in reverse. removed() is called only after a successful attached(), and
  // the frame is taken back before release because frame_ dies with this object.
  ~OpenEditor() {
    if (!view_) return;
    if (attached_) view_->removed();
    view_->setFrame(nullptr);
    view_->release();
  }
  // A copy would release the same view a second time.
  OpenEditor(const OpenEditor&) = delete;
  OpenEditor& operator=(const OpenEditor&) = delete;
  bool Attached() const { return attached_; }

 private:
  vst3host::PlugFrame frame_;
  IPlugView* view_ = nullptr;
  bool attached_ = false;
};

void AudioThread(Vst3Instance& instance, const std::vector<ParamID>& ids, std::uint64_t seed, std::atomic<bool>& stop,
                 std::atomic<long>& calls, std::atomic<long>& badBlocks) {
  Random random(seed);
  while (!stop.load()) {
    vst3host::ParameterChanges changes;
    // Offsets run from 0 to 255 whatever the block's length, which is drawn later: in a block of
    // 10 frames, a change at 200 lies past the end.
    for (int c = random.Below(4); c > 0; --c)
      changes.Add(ids[static_cast<std::size_t>(random.Below(static_cast<int>(ids.size())))], random.Below(256),
                  random.Unit());
    vst3host::EventList events;
    for (int e = random.Below(3); e > 0; --e) {
      Event event{};
      event.sampleOffset = random.Below(256);
      event.type = random.Below(2) ? Event::kNoteOnEvent : Event::kPolyPressureEvent;
      event.noteOn.channel = static_cast<std::int16_t>(random.Below(16));
      event.noteOn.pitch = static_cast<std::int16_t>(random.Below(128));
      event.noteOn.velocity = random.Unit();
      events.events.push_back(event);
    }
    const int frames = 1 + random.Below(Vst3Instance::kMaxBlock);
    // A bad block is only counted here; RandomCallsWithEditor reports the total after the join.
    if (!instance.PassesThrough(frames, random.Next(), kSample32, random.Below(2) == 1, &changes, &events)) ++badBlocks;
    ++calls;
  }
}

// Answers are dropped on purpose of overlap alone: what counts is that these calls run beside the
// other two threads. ids must not be empty, since each turn picks one.
void HostThread(Vst3Instance& instance, const std::vector<ParamID>& ids, std::uint64_t seed, std::atomic<bool>& stop,
                std::atomic<long>& calls) {
  Random random(seed);
  IEditController* controller = instance.controller;
  while (!stop.load()) {
    const ParamID id = ids[static_cast<std::size_t>(random.Below(static_cast<int>(ids.size())))];
    switch (random.Below(5)) {
      case 0:
        controller->getParamNormalized(id);
        break;
      case 1: {
        String128 text;
        controller->getParamStringByValue(id, random.Unit(), text);
        break;
      }
      case 2:
        controller->normalizedParamToPlain(id, random.Unit());
        break;
      case 3: {
        ParamID mapped = 0;
        // Numbers 0 to 129 cover the 128 MIDI controllers plus VST3's aftertouch (128) and pitch
        // bend (129).
        instance.midiMapping->getMidiControllerAssignment(0, static_cast<std::int16_t>(random.Below(16)),
                                                          static_cast<CtrlNumber>(random.Below(130)), mapped);
        break;
      }
      default: {
        // A stream of its own for each save, so nothing is shared with the one the UI thread loads
        // from.
        vst3host::MemoryStream saved;
        instance.component->getState(&saved);
        break;
      }
    }
    ++calls;
  }
}

void RandomCallsWithEditor(CheckContext& context) {
  Vst3Instance instance(context.Factory());
  if (!instance.Valid() || !instance.Start()) return context.Fail("no started instance");
  const std::vector<ParamID> ids = instance.ParameterIds();
  if (ids.empty()) return context.Fail("no parameters");
  // Saved once before the threads start, then loaded again and again below.
  vst3host::MemoryStream saved;
  if (instance.component->getState(&saved) != kResultOk) return context.Fail("getState refused");
  Vst3EditorParent parent(instance.runLoop);
  if (!parent.Valid())
    std::fprintf(stderr, "hostcheck: %s: no display to open the editor on, so it stays closed\n", kRandomCallsName);
  std::atomic<bool> stop{false};
  std::atomic<long> audioCalls{0}, hostCalls{0}, badBlocks{0};
  {
    // Declared inside this block so that the editor closes after both joins but before the health
    // check, while parent and instance still live.
    std::unique_ptr<OpenEditor> editor;
    if (parent.Valid()) {
      editor.reset(new OpenEditor(instance, parent));
      if (!editor->Attached()) context.Fail("the editor did not open");
    }
    std::thread audio(AudioThread, std::ref(instance), std::cref(ids), context.Seed(), std::ref(stop),
                      std::ref(audioCalls), std::ref(badBlocks));
    std::thread host(HostThread, std::ref(instance), std::cref(ids), context.Seed() + 1, std::ref(stop),
                     std::ref(hostCalls));
    Random random(context.Seed() + 2);
    const int ticks = context.Count(150);
    for (int tick = 0; tick < ticks; ++tick) {
      const ParamID id = ids[static_cast<std::size_t>(random.Below(static_cast<int>(ids.size())))];
      instance.controller->setParamNormalized(id, random.Unit());
      char16 text[] = {static_cast<char16>('0' + random.Below(10)), 0};
      ParamValue value = 0.0;
      instance.controller->getParamValueByString(id, text, value);
      if (tick % 10 == 9) {
        // Loading moves the stream's position, so without the rewind the next load would begin
        // where the last one ended.
        saved.position = 0;
        instance.component->setState(&saved);
      }
      if (parent.Valid() && tick % 50 == 49) {  // the editor closes and opens again under the calls
        // The old editor goes first: reset(new ...) alone would build the new view while the old
        // one was still open.
        editor.reset();
        editor.reset(new OpenEditor(instance, parent));
      }
      parent.Idle(8);  // the UI thread's turn: what the plug-in owes the host arrives here
    }
    // The flag must be set before the joins, or both loops would run on and join would wait
    // forever.
    stop = true;
    audio.join();
    host.join();
  }
  // Without this, a worker that never got a turn would let the check pass with nothing overlapped.
  if (audioCalls == 0 || hostCalls == 0) context.Fail("a thread made no call");
  if (badBlocks) context.Fail("%ld blocks did not pass through unchanged", badBlocks.load());
  ExpectVst3Healthy(context, instance, "random calls from three threads");
}

}  // namespace

// The trailing true marks the check as concurrent, which makes RunChecks skip it under
// --one-thread.
void AddVst3ThreadChecks(CheckList& checks) { checks.push_back({kRandomCallsName, RandomCallsWithEditor, true}); }
