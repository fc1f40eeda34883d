/*
 * Hosts one plug-in instance against a model of the unit. Messages due from the unit go in through
 * effProcessEvents; what the plug-in sends comes back through Callback to Answer, which hands it
 * to the unit. told_ keeps the normalised value the host last set, read or was told for a
 * parameter. processing_ tells callbacks made inside a process call from those outside, and under
 * Outside::kDropped the latter lose their messages.
 */
#include "support/UnitHost.h"

#include <chrono>
#include <cstring>
#include <thread>

#include "controller/QuenMarzelController.h"
#include "vst/PluginEntry.h"

namespace {
// Set only around CreatePluginInstance: callbacks made while the instance is being built arrive
// before effect_->user is filled in, and Callback finds the host here. Being per thread, it keeps
// hosts loaded on different threads apart.
thread_local UnitHost* hostBeingLoaded = nullptr;
}  // namespace

// A test clock shared by every UnitHost in the process, not real time. The plug-in's echo clock
// reads it too, through Now.
std::atomic<std::int64_t> UnitHost::now_{1000};

UnitHost::UnitHost(UnitModel& unit, Outside outside, bool midiOnlyInProcess)
    : unit_(unit), outside_(outside), midiOnlyInProcess_(midiOnlyInProcess) {
  hostBeingLoaded = this;
  effect_ = CreatePluginInstance(&Callback);
  hostBeingLoaded = nullptr;
  effect_->user = this;
  // Sized before effOpen, so that an automation call made during opening finds its slot.
  told_.resize(static_cast<std::size_t>(effect_->numParams));
  Dispatch(effOpen);
  Dispatch(effSetSampleRate, 0, 0, nullptr, static_cast<float>(kSampleRate));
  Dispatch(effSetBlockSize, 0, kBlockFrames);
  for (int i = 0; i < effect_->numParams; ++i) told_[static_cast<std::size_t>(i)] = Get(i);
  // The settings go to a folder of this host, never the user's file.
  Controller().MidiOutput().LoadSettings(settingsFolder_.Path());
  Controller().MidiOutput().SetFollowUnit(true);
  Controller().SetEchoClock(&UnitHost::Now);
}

UnitHost::~UnitHost() { Dispatch(effClose); }

QuenMarzelController& UnitHost::Controller() const {
  // The record's object pointer holds an IEffectVST, so it is cast back to that type first; the
  // second cast can then adjust the address for the derived class.
  return *static_cast<QuenMarzelController*>(static_cast<IEffectVST*>(effect_->object));
}

VstIntPtr UnitHost::Dispatch(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt) {
  return effect_->dispatcher(effect_, opcode, index, value, ptr, opt);
}

void UnitHost::Set(int index, float normalized) {
  // Recorded before the call, so that if the plug-in reports another value while it is being set,
  // that later one stays in told_.
  told_[static_cast<std::size_t>(index)] = normalized;
  effect_->setParameter(effect_, index, normalized);
}

void UnitHost::RunAnswers() {
  std::vector<Value> answers;
  // Setting a value can make the plug-in automate again. Those new answers land in the emptied
  // answers_ and wait for the next run instead of growing the list being walked.
  answers.swap(answers_);
  for (const Value& answer : answers) Set(answer.index, answer.normalized);
}

void UnitHost::DeliverFromUnit() {
  UnitModel::Bytes message;
  while (unit_.TakeDue(Now(), &message)) {
    // Noted before the dispatch, because the plug-in may pass the message on while it handles the
    // event.
    passedThrough_.insert(message);
    VstMidiEvent event;
    std::memset(&event, 0, sizeof(event));
    event.type = kVstMidiType;
    event.byteSize = sizeof(event);
    for (int i = 0; i < 3; ++i) event.midiData[i] = static_cast<char>(message[static_cast<std::size_t>(i)]);
    VstEvents events;
    std::memset(&events, 0, sizeof(events));
    events.numEvents = 1;
    events.events[0] = reinterpret_cast<VstEvent*>(&event);
    Dispatch(effProcessEvents, 0, 0, &events);
  }
}

void UnitHost::Process() {
  // Runs before processing_ is set, so anything the plug-in sends straight from effProcessEvents
  // counts as outside the block.
  DeliverFromUnit();
  std::vector<float> in(kBlockFrames, 0.0f), out(kBlockFrames, 0.0f);
  float* inputs[] = {in.data(), in.data()};
  float* outputs[] = {out.data(), out.data()};
  processing_ = true;
  effect_->processReplacing(effect_, inputs, outputs, kBlockFrames);
  processing_ = false;
  // Raised after the block, so messages recorded during it carry the number blocks_ had when it
  // began.
  ++blocks_;
}

// Runs a block on a second thread while this one holds the plug-in's lock, and returns true if the
// block ends within 10 seconds without the lock being released.
bool UnitHost::ProcessWhileLockHeld() {
  IEffectBase& plugin = Controller();
  plugin.EnterLock();
  std::atomic<bool> done{false};
  std::thread audio([&] {
    Process();
    done = true;
  });
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!done && std::chrono::steady_clock::now() < limit) std::this_thread::yield();
  // Read before the lock is released: a block that was waiting for it would finish afterwards and
  // look as if it had never waited.
  const bool finished = done;
  plugin.LeaveLock();
  audio.join();
  return finished;
}

std::vector<char> UnitHost::GetChunk() {
  void* data = nullptr;
  const VstIntPtr size = Dispatch(effGetChunk, 0, 0, &data);
  const char* bytes = static_cast<const char*>(data);
  // Copied out, because the bytes belong to the plug-in. A size of 0 or a null pointer gives an
  // empty chunk.
  return size > 0 && bytes ? std::vector<char>(bytes, bytes + size) : std::vector<char>();
}

void UnitHost::SetChunk(std::vector<char> chunk) {
  Dispatch(effSetChunk, 0, static_cast<VstIntPtr>(chunk.size()), chunk.data());
  // A chunk changes parameters without going through Set, so the host's view is read back from the
  // plug-in.
  for (int i = 0; i < effect_->numParams; ++i) told_[static_cast<std::size_t>(i)] = Get(i);
}

VstIntPtr VSTCALLBACK UnitHost::Callback(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                                         float opt) {
  UnitHost* host = effect && effect->user ? static_cast<UnitHost*>(effect->user) : hostBeingLoaded;
  return host ? host->Answer(opcode, index, value, ptr, opt) : 0;
}

VstIntPtr UnitHost::Answer(VstInt32 opcode, VstInt32 index, VstIntPtr /*value*/, void* ptr, float opt) {
  switch (opcode) {
    case audioMasterProcessEvents: {
      // With the route disconnected the plug-in still gets 1, but the messages reach neither the
      // unit nor the records.
      if (!hostRouteConnected_) return 1;
      const bool dropped = !processing_ && outside_ == Outside::kDropped;
      const VstEvents* events = static_cast<const VstEvents*>(ptr);
      for (VstInt32 i = 0; events && i < events->numEvents; ++i) {
        const VstEvent* event = EventEntries(events)[i];
        if (!event || event->type != kVstMidiType) continue;
        const char* data = reinterpret_cast<const VstMidiEvent*>(event)->midiData;
        const UnitModel::Bytes bytes = {static_cast<std::uint8_t>(data[0]), static_cast<std::uint8_t>(data[1]),
                                        static_cast<std::uint8_t>(data[2])};
        // Bytes equal to a message delivered earlier are taken as that message passed on, not as
        // one of the plug-in's own, and do not go back to the unit. The entry is used up even when
        // the message is dropped, so the next equal one counts as new.
        const auto through = passedThrough_.find(bytes);
        if (through != passedThrough_.end()) {
          passedThrough_.erase(through);
          if (!dropped) passedOn_.push_back({bytes, processing_ ? blocks_ : -1, event->deltaFrames});
          continue;
        }
        if (dropped) continue;
        deliveries_.push_back({bytes, processing_ ? blocks_ : -1, event->deltaFrames});
        unit_.Receive(bytes, Now());
      }
      return dropped ? 0 : 1;
    }
    case audioMasterAutomate:
      if (index >= 0 && index < static_cast<VstInt32>(told_.size())) {
        told_[static_cast<std::size_t>(index)] = opt;
        if (answersAutomation_) answers_.push_back({index, opt});
      }
      return 0;
    case audioMasterWantMidi:  // the first call of every process call: the host's audio thread
      if (processing_) {
        std::vector<Value> values;
        // Emptied first, so a second such call in the same block does not set the values again.
        values.swap(insideNext_);
        for (const Value& v : values) {
          told_[static_cast<std::size_t>(v.index)] = v.normalized;
          effect_->setParameter(effect_, v.index, v.normalized);
        }
      }
      return 0;
    case audioMasterCanDo:
      return ptr && std::strcmp(static_cast<const char*>(ptr), VstCanDo::kCanDoMidiOnlyInProcess) == 0 &&
                     midiOnlyInProcess_
                 ? 1
                 : 0;
    default:
      return 0;
  }
}
