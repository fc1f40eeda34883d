/*
 * Answers the host's VST3 calls with one object that is both processor and edit controller, and
 * passes them to the controller seam created in initialize. In process, the host's parameter
 * changes and events are first gathered into fixed arrays sorted by frame, then the block is cut
 * at the frames of the changes, and each piece goes through the seam before its MIDI and parameter
 * output returns to the host. In the other direction, the controller's edit, rescan and resize
 * calls go out directly on the UI thread, or wait in a queue when made on another thread or during
 * certain host calls. The seam and the parameter list exist together between initialize and
 * terminate, so most methods test the seam before using either.
 */
#include "vst3/Vst3Component.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#include "vst3/Vst3ClassId.h"
#include "vst3/Vst3Events.h"
#include "vst3/Vst3StateStream.h"
#include "vst3/Vst3Text.h"
#include "vst3/Vst3View.h"

using namespace vst3;

namespace {
// A time-ordered insertion of the newest element of items[0..count): blocks are short and
// mostly in order already, so this is cheap and allocates nothing.
template <class Item>
void SinkByFrame(Item* items, int count) {
  // The elements before the newest must already be in order, so this runs after every append. The
  // strict comparison stops at an equal frame, which keeps items of one frame in the order they
  // came: 4 added to 0, 8, 8 gives 0, 4, 8, 8.
  for (int i = count - 1; i > 0 && items[i].frame < items[i - 1].frame; --i) {
    Item swap = items[i];
    items[i] = items[i - 1];
    items[i - 1] = swap;
  }
}

int ToCcValue(double normalized) {
  // Written as a negated comparison so that NaN also ends here as 0 and never reaches lround. The
  // rest is rounded to the nearest step: 0.5 gives 63.5, which becomes 64.
  if (!(normalized > 0.0)) return 0;
  return normalized >= 1.0 ? 127 : static_cast<int>(std::lround(normalized * 127.0));
}
}  // namespace

Vst3Component::Vst3Component() = default;

// Covers a host that drops its last reference without calling terminate. After a normal terminate,
// the pointers are already null and nothing is released twice.
Vst3Component::~Vst3Component() { terminate(); }

// ---- FUnknown.

tresult QMC_VST3_API Vst3Component::queryInterface(const TUID iid, void** obj) {
  if (!obj) return kInvalidArgument;
  *obj = nullptr;
  // IPluginBase is reached through both IComponent and IEditController, so one path has to be
  // picked. FUnknown takes the same one on every query, because hosts may compare FUnknown
  // pointers to tell whether two interfaces belong to one object.
  if (SameIid(iid, kFUnknownIid) || SameIid(iid, kIPluginBaseIid) || SameIid(iid, kIComponentIid)) {
    *obj = static_cast<IComponent*>(this);
  } else if (SameIid(iid, kIAudioProcessorIid)) {
    *obj = static_cast<IAudioProcessor*>(this);
  } else if (SameIid(iid, kIEditControllerIid)) {
    *obj = static_cast<IEditController*>(this);
  } else if (SameIid(iid, kIMidiMappingIid)) {
    *obj = static_cast<IMidiMapping*>(this);
  } else {
    return kNoInterface;
  }
  // The caller receives a counted reference and owes one release. The unknown-interface branch
  // returns earlier, with a null pointer and the count untouched.
  addRef();
  return kResultOk;
}

std::uint32_t QMC_VST3_API Vst3Component::addRef() { return refs_.fetch_add(1) + 1; }

std::uint32_t QMC_VST3_API Vst3Component::release() {
  // The new count is kept in a local because refs_ no longer exists once the object has deleted
  // itself.
  const std::uint32_t left = refs_.fetch_sub(1) - 1;
  if (left == 0) delete this;
  return left;
}

// ---- IPluginBase.

tresult QMC_VST3_API Vst3Component::initialize(FUnknown* context) {
  if (seam_) return kResultOk;
  // The thread that calls initialize counts as the UI thread from here on. This comes before the
  // seam is created, since the seam receives this object as its host and its calls are sorted by
  // thread.
  uiCalls_.SetUiThread();
  IHostApplication* application = nullptr;
  // The context may be null or may not offer IHostApplication; the host name then stays empty and
  // initialization goes on. A successful query returns a counted reference, which is released
  // below.
  if (context && context->queryInterface(kIHostApplicationIid.bytes, reinterpret_cast<void**>(&application)) == kResultOk &&
      application) {
    String128 name = {};
    if (application->getName(name) == kResultOk) hostName_ = vst3text::FromUtf16(name, 128);
    application->release();
  }
  seam_ = ControllerSeam::Create(*this);
  // On failure seam_ stays empty, so later calls answer as they do before initialize, and another
  // initialize starts afresh.
  if (!seam_) return kInternalError;
  // Made straight after the seam and dropped with it in terminate. Methods that have checked seam_
  // rely on this and use parameters_ without a check of its own.
  parameters_.reset(new Vst3ParameterList(*seam_));
  uiWake_.Start(context, [this] { DeliverUiCalls(); });
  return kResultOk;
}

tresult QMC_VST3_API Vst3Component::terminate() {
  // The view holds a reference to this component, so it is told while the controller still exists.
  // Clearing view_ next means that a resize requested during the teardown finds no view.
  if (view_) view_->ControllerGone();
  view_ = nullptr;
  active_.store(false);
  seam_.reset();  // closes an editor still open; no more calls come from the controller
  uiWake_.Stop();
  parameters_.reset();
  // Takes the calls still waiting and drops them undelivered, since the controller they came from
  // is gone.
  uiCalls_.TakeAll();
  if (handler_) handler_->release();
  handler_ = nullptr;
  return kResultOk;
}

// ---- IComponent.

tresult QMC_VST3_API Vst3Component::getControllerClassId(TUID) { return kResultFalse; }

tresult QMC_VST3_API Vst3Component::setIoMode(IoMode) { return kResultOk; }

std::int32_t QMC_VST3_API Vst3Component::getBusCount(MediaType type, BusDirection direction) {
  // One audio bus and one event bus in each direction. An unknown type or direction counts zero,
  // and getBusInfo and activateBus build their own argument checks on that.
  const bool known = (type == kAudio || type == kEvent) && (direction == kInput || direction == kOutput);
  return known ? 1 : 0;
}

tresult QMC_VST3_API Vst3Component::getBusInfo(MediaType type, BusDirection direction, std::int32_t index,
                                               BusInfo& bus) {
  if (getBusCount(type, direction) == 0 || index != 0 || IsNullRecord(&bus)) return kInvalidArgument;
  std::memset(&bus, 0, sizeof bus);
  bus.mediaType = type;
  bus.direction = direction;
  bus.busType = kMain;
  bus.flags = kDefaultActive;
  // The field holds audio channels for an audio bus and MIDI channels for an event bus, so the
  // same call reports 2 or 16.
  bus.channelCount = type == kAudio ? kChannels : kEventChannels;
  const char* name = type == kAudio ? (direction == kInput ? "Input" : "Output")
                                    : (direction == kInput ? "MIDI In" : "MIDI Out");
  vst3text::ToUtf16(name, bus.name, 128);
  return kResultOk;
}

tresult QMC_VST3_API Vst3Component::getRoutingInfo(RoutingInfo&, RoutingInfo&) { return kNotImplemented; }

tresult QMC_VST3_API Vst3Component::activateBus(MediaType type, BusDirection direction, std::int32_t index, TBool) {
  return getBusCount(type, direction) == 1 && index == 0 ? kResultOk : kInvalidArgument;
}

tresult QMC_VST3_API Vst3Component::setActive(TBool state) {
  if (!seam_) return kNotInitialized;
  const HostCallScope scope(hostCallDepth_);
  // Set before the controller is told, so on deactivation a process call that sees the flag
  // cleared copies the audio through instead of entering the controller.
  active_.store(state != 0);
  seam_->SetActive(state != 0);
  return kResultOk;
}

tresult Vst3Component::SetProcessorState(IBStream* state) {
  if (!seam_) return kNotInitialized;
  // The rescan the restored values cause reaches the host after this call has returned.
  const HostCallScope scope(hostCallDepth_);
  std::vector<std::uint8_t> chunk;
  // The size limit goes to the reader, so an oversized stream is refused while it is read. A
  // failure here returns before LoadState, which leaves the controller's present state alone.
  if (!vst3stream::ReadToEnd(state, ControllerSeam::MaxStateBytes(), &chunk)) return kResultFalse;
  return seam_->LoadState(chunk.data(), chunk.size()) ? kResultOk : kResultFalse;
}

tresult Vst3Component::GetProcessorState(IBStream* state) {
  if (!seam_) return kNotInitialized;
  if (!state) return kInvalidArgument;
  const std::vector<std::uint8_t> chunk = seam_->SaveState();
  // An empty chunk counts as a failure, so the host is never given an empty state to save as if it
  // were good.
  if (chunk.empty()) return kInternalError;
  return vst3stream::WriteAll(state, chunk) ? kResultOk : kResultFalse;
}

// ---- IAudioProcessor.

tresult QMC_VST3_API Vst3Component::setBusArrangements(SpeakerArrangement* inputs, std::int32_t inputCount,
                                                       SpeakerArrangement* outputs, std::int32_t outputCount) {
  // The counts and pointers are tested before the first elements are read. Anything but stereo in
  // and stereo out gets kResultFalse, and getBusArrangement keeps reporting stereo.
  const bool stereo = inputCount == 1 && outputCount == 1 && inputs && outputs && inputs[0] == kSpeakerStereo &&
                      outputs[0] == kSpeakerStereo;
  return stereo ? kResultTrue : kResultFalse;
}

tresult QMC_VST3_API Vst3Component::getBusArrangement(BusDirection direction, std::int32_t index,
                                                      SpeakerArrangement& arrangement) {
  if ((direction != kInput && direction != kOutput) || index != 0 || IsNullRecord(&arrangement)) return kInvalidArgument;
  arrangement = kSpeakerStereo;
  return kResultOk;
}

tresult QMC_VST3_API Vst3Component::canProcessSampleSize(std::int32_t symbolicSampleSize) {
  return symbolicSampleSize == kSample32 || symbolicSampleSize == kSample64 ? kResultTrue : kResultFalse;
}

tresult QMC_VST3_API Vst3Component::setupProcessing(ProcessSetup& setup) {
  if (!seam_) return kNotInitialized;
  if (IsNullRecord(&setup)) return kInvalidArgument;
  // Both refusals come before Prepare, so the controller never sees a setup that was turned down.
  if (canProcessSampleSize(setup.symbolicSampleSize) != kResultTrue) return kInvalidArgument;
  // A block size no host means (the controller would set aside room for it) is refused, and
  // the setup before it stays.
  if (setup.maxSamplesPerBlock > kMaxBlockFrames) return kInvalidArgument;
  seam_->Prepare(setup.sampleRate, setup.maxSamplesPerBlock);
  return kResultOk;
}

tresult QMC_VST3_API Vst3Component::setProcessing(TBool) {
  // Nothing to start or stop: the controller runs whenever process comes (some hosts never
  // call this), and what it owes waits in its queue in between.
  return seam_ ? kResultOk : kNotInitialized;
}

tresult QMC_VST3_API Vst3Component::process(ProcessData& data) {
  if (IsNullRecord(&data)) return kInvalidArgument;
  // In this branch the block's parameter changes and events are not read at all. An inactive
  // component still reports success; only a missing controller is an error.
  if (!seam_ || !active_.load(std::memory_order_relaxed)) {
    CopyThrough(data);  // no controller to run: the audio still passes
    return seam_ ? kResultOk : kNotInitialized;
  }
  // The whole block: host changes and incoming MIDI in time order, with their frames.
  BlockInput block;
  block.frames = data.numSamples > 0 ? data.numSamples : 0;
  // Changes are taken before events because CCs from the MIDI map share midiIn_ with the events.
  // They therefore get the room first, and at an equal frame they stay ahead of the event.
  TakeParameterChanges(data.inputParameterChanges, &block);
  TakeInputEvents(data.inputEvents, &block);

  // The block in pieces that each begin where host changes take effect, so that a change's CC
  // leaves no earlier than the change (and later only where the pacing holds it back).
  int change = 0;
  // Three cursors move forward together: change and midi index the sorted arrays, start is the
  // frame reached. With 256 frames and changes at 0 and 100, the first piece is frames 0 to 99
  // with the change at 0, the second is 100 to 255 with the change at 100. A note at frame 100
  // falls into the second piece as its frame 0.
  int midi = 0;
  int start = 0;
  do {
    int firstLater = change;
    while (firstLater < block.paramInCount && paramIn_[firstLater].frame <= start) ++firstLater;
    // The next change lies beyond start, and change frames are held below block.frames, so each
    // piece of a non-empty block has at least one frame and the loop moves on. With zero frames
    // the body still runs once, which lets changes and MIDI through without audio.
    const int end = firstLater < block.paramInCount ? paramIn_[firstLater].frame : block.frames;
    SeamProcessCall& piece = piece_;  // every field set here or in ProcessPiece
    piece.frames = end - start;
    piece.channels = kChannels;
    piece.paramIn = paramIn_ + change;
    piece.paramInCount = firstLater - change;
    int midiEnd = midi;
    // The last piece takes whatever MIDI is left, including an event at block.frames itself, which
    // no comparison with end would admit. In a 256-frame block whose last piece starts at 100,
    // such an event gets frame 156.
    while (midiEnd < block.midiInCount && (midiIn_[midiEnd].frame < end || end == block.frames)) {
      midiIn_[midiEnd].frame -= start;
      ++midiEnd;
    }
    piece.midiIn = midiIn_ + midi;
    piece.midiInCount = midiEnd - midi;
    ProcessPiece(data, start, &piece);
    // The output has to reach the host before the next turn, because each piece writes into the
    // same midiOut_ and paramOut_ arrays. Frames in it count from the piece's start, which both
    // methods add back.
    if (piece.midiOutCount > 0) PutOutputEvents(piece, start, block.mappedCount, data.outputEvents);
    if (piece.paramOutCount > 0) PutOutputChanges(piece, start, data.outputParameterChanges);
    change = firstLater;
    midi = midiEnd;
    start = end;
  } while (start < block.frames);
  return kResultOk;
}

void Vst3Component::ProcessPiece(ProcessData& data, int start, SeamProcessCall* piece) {
  float* inputs32[kChannels] = {};
  float* outputs32[kChannels] = {};
  double* inputs64[kChannels] = {};
  double* outputs64[kChannels] = {};
  const bool wide = data.symbolicSampleSize == kSample64;
  const AudioBusBuffers* in = data.numInputs > 0 ? data.inputs : nullptr;
  const AudioBusBuffers* out = data.numOutputs > 0 ? data.outputs : nullptr;
  // A missing bus, a channel the host did not supply or a null buffer all end as a null pointer
  // for that channel. In VST3 the 32-bit and 64-bit buffer lists share a union, so testing
  // channelBuffers32 answers for both widths.
  for (int c = 0; c < kChannels; ++c) {
    const bool hasIn = in && in->channelBuffers32 && c < in->numChannels;
    const bool hasOut = out && out->channelBuffers32 && c < out->numChannels;
    if (wide) {
      // Moving each pointer on by start lets the controller treat every piece as a block that
      // begins at frame 0.
      inputs64[c] = hasIn && in->channelBuffers64[c] ? in->channelBuffers64[c] + start : nullptr;
      outputs64[c] = hasOut && out->channelBuffers64[c] ? out->channelBuffers64[c] + start : nullptr;
    } else {
      inputs32[c] = hasIn && in->channelBuffers32[c] ? in->channelBuffers32[c] + start : nullptr;
      outputs32[c] = hasOut && out->channelBuffers32[c] ? out->channelBuffers32[c] + start : nullptr;
    }
  }
  piece->inputs32 = wide ? nullptr : inputs32;
  piece->outputs32 = wide ? nullptr : outputs32;
  piece->inputs64 = wide ? inputs64 : nullptr;
  piece->outputs64 = wide ? outputs64 : nullptr;
  piece->midiOut = midiOut_;
  piece->midiOutCapacity = ControllerSeam::kMaxMidiOutPerCall;
  piece->paramOut = paramOut_;
  piece->paramOutCapacity = ControllerSeam::kMaxParamOutPerCall;
  // The piece comes back with the counts of MIDI events and parameter changes written, which
  // process reads next. The capacities set above bound both arrays.
  seam_->Process(*piece);
  // The buffers were this call's own: nothing points at them after it.
  piece->inputs32 = piece->outputs32 = nullptr;
  piece->inputs64 = piece->outputs64 = nullptr;
}

void Vst3Component::TakeParameterChanges(IParameterChanges* changes, BlockInput* block) {
  if (!changes) return;
  const std::int32_t queues = changes->getParameterCount();
  for (std::int32_t q = 0; q < queues; ++q) {
    IParamValueQueue* queue = changes->getParameterData(q);
    if (!queue) continue;
    const ParamID id = queue->getParameterId();
    const int control = parameters_->ControlId(id);
    int channel = 0;
    int ccNumber = 0;
    // A negative control number means the ID is no ordinary parameter. It may still be one of the
    // hidden ones behind the MIDI map, which then fills in channel and CC number; IDs that are
    // neither are skipped.
    const bool mapped = control < 0 && parameters_->MidiMapTarget(id, &channel, &ccNumber);
    if (control < 0 && !mapped) continue;
    const std::int32_t points = queue->getPointCount();
    for (std::int32_t p = 0; p < points; ++p) {
      std::int32_t offset = 0;
      ParamValue value = 0.0;
      if (queue->getPoint(p, offset, value) != kResultOk || std::isnan(value)) continue;
      // Within the block: a change at or past its end counts in its last frame.
      const int last = block->frames > 0 ? block->frames - 1 : 0;
      // In a block of 64 frames an offset of 80 becomes 63 and one of -5 becomes 0. Keeping
      // changes below the block's end is what allows process to cut a piece at every one of them.
      const int frame = offset < 0 ? 0 : offset > last ? last : offset;
      if (control >= 0) {
        // The host gives the value it already told the controller side (setParamNormalized)
        // again here: the same value is no change, and no second CC.
        if (block->paramInCount >= kMaxParamInPerCall || IsUnchanged(control, value)) continue;
        paramIn_[block->paramInCount++] = SeamParamChange{control, frame, value};
        // The host delivers one queue per parameter, so points from different queues can arrive
        // out of time order with each other. Process needs them in a single order to find its
        // cuts.
        SinkByFrame(paramIn_, block->paramInCount);
      } else if (block->midiInCount < kMaxMidiInPerCall) {
        // A CC from the unit, through the host's MIDI map: back to the message it was.
        SeamMidiEvent cc;
        cc.frame = frame;
        // 0xB0 is the MIDI control change status, with the channel in its low four bits: channel 2
        // gives 0xB2. A value of 0.5 is sent as 64.
        cc.bytes[0] = static_cast<std::uint8_t>(0xB0 | channel);
        cc.bytes[1] = static_cast<std::uint8_t>(ccNumber);
        cc.bytes[2] = static_cast<std::uint8_t>(ToCcValue(value));
        midiIn_[block->midiInCount++] = cc;
        SinkByFrame(midiIn_, block->midiInCount);
        // This copy keeps the frame counted from the start of the block, while process later
        // shifts the one in midiIn_ to its piece. It needs no bound of its own: the array is as
        // large as midiIn_ and grows only along with it.
        mappedIn_[block->mappedCount++] = cc;
      }
    }
  }
}

void Vst3Component::TakeInputEvents(IEventList* events, BlockInput* block) {
  if (!events) return;
  const std::int32_t count = events->getEventCount();
  // Stops once midiIn_ is full, counting the mapped CCs already there, and the remaining events of
  // the block are dropped.
  for (std::int32_t i = 0; i < count && block->midiInCount < kMaxMidiInPerCall; ++i) {
    Event event;
    // Zeroed first, so fields the host leaves unfilled are read as zero and not as leftover stack
    // contents.
    std::memset(&event, 0, sizeof event);
    if (events->getEvent(i, event) != kResultOk || event.busIndex != 0) continue;
    SeamMidiEvent midi;
    if (!vst3events::ToMidi(event, &midi)) continue;
    // A late event is held at the block's end, one frame later than parameter changes may go;
    // process gives it to the last piece.
    if (midi.frame > block->frames) midi.frame = block->frames;
    midiIn_[block->midiInCount++] = midi;
    SinkByFrame(midiIn_, block->midiInCount);
  }
}

void Vst3Component::PutOutputEvents(const SeamProcessCall& call, int start, int mappedCount, IEventList* events) {
  if (!events) return;
  for (int i = 0; i < call.midiOutCount; ++i) {
    SeamMidiEvent midi = call.midiOut[i];
    midi.frame += start;
    // The controller passes its input through; a CC the host took from its input through the
    // MIDI map is the unit's own message, and is not sent back towards it. Each mapped CC
    // takes away one copy (its frame set to -1 once matched).
    bool mapped = false;
    for (int m = 0; m < mappedCount && !mapped; ++m) {
      // Adding start above makes the frame comparable with the one noted for the whole block. A
      // copy matches only if frame and all three bytes are unchanged. If the same CC came once
      // through the map and once as an event at frame 10, the first copy is withheld and the
      // second is sent.
      if (mappedIn_[m].frame == midi.frame && std::memcmp(mappedIn_[m].bytes, midi.bytes, 3) == 0) {
        mappedIn_[m].frame = -1;
        mapped = true;
      }
    }
    Event event;
    // A mapped CC is skipped before any conversion, and a message that FromMidi cannot express as
    // an event is left out.
    if (mapped || !vst3events::FromMidi(midi, &event)) continue;
    events->addEvent(event);
  }
}

void Vst3Component::PutOutputChanges(const SeamProcessCall& call, int start, IParameterChanges* changes) {
  if (!changes) return;
  for (int i = 0; i < call.paramOutCount; ++i) {
    const SeamParamChange& change = call.paramOut[i];
    std::int32_t queueIndex = 0;
    // The controller's own number serves directly as the parameter ID, as it does in Deliver.
    const ParamID id = static_cast<ParamID>(change.id);
    IParamValueQueue* queue = changes->addParameterData(id, queueIndex);
    std::int32_t pointIndex = 0;
    // If the host offers no queue for the parameter, this change is not reported and the loop goes
    // on with the next.
    if (queue) queue->addPoint(change.frame + start, change.normalized, pointIndex);
  }
}

void Vst3Component::CopyThrough(ProcessData& data) {
  if (data.numSamples <= 0 || data.numInputs < 1 || data.numOutputs < 1 || !data.inputs || !data.outputs) return;
  const AudioBusBuffers& in = data.inputs[0];
  const AudioBusBuffers& out = data.outputs[0];
  if (!in.channelBuffers32 || !out.channelBuffers32) return;
  const bool wide = data.symbolicSampleSize == kSample64;
  // The size of one channel in bytes: 64 frames take 256 bytes as float and 512 as double.
  const std::size_t bytes = static_cast<std::size_t>(data.numSamples) * (wide ? sizeof(double) : sizeof(float));
  for (int c = 0; c < in.numChannels && c < out.numChannels; ++c) {
    void* to = wide ? static_cast<void*>(out.channelBuffers64[c]) : static_cast<void*>(out.channelBuffers32[c]);
    const void* from = wide ? static_cast<const void*>(in.channelBuffers64[c]) : static_cast<const void*>(in.channelBuffers32[c]);
    // Hosts may process in place, with input and output in the same buffer, where there is nothing
    // to copy. memmove also copes with buffers that partly overlap.
    if (to && from && to != from) std::memmove(to, from, bytes);
  }
}

bool Vst3Component::IsUnchanged(int id, double normalized) const {
  // Compared as plain values, so two normalized values that give the same plain value count as
  // equal even if their bits differ.
  return seam_->PlainFromNormalized(id, normalized) == seam_->PlainFromNormalized(id, seam_->Normalized(id));
}

// ---- IEditController.

tresult QMC_VST3_API Vst3Component::setComponentState(IBStream*) {
  // This component is the processor whose state the host hands back here: setState took it.
  return seam_ ? kResultOk : kNotInitialized;
}

tresult Vst3Component::SetControllerState(IBStream*) { return seam_ ? kResultOk : kNotInitialized; }

tresult Vst3Component::GetControllerState(IBStream*) { return seam_ ? kResultOk : kNotInitialized; }

std::int32_t QMC_VST3_API Vst3Component::getParameterCount() { return parameters_ ? parameters_->Count() : 0; }

tresult QMC_VST3_API Vst3Component::getParameterInfo(std::int32_t index, ParameterInfo& info) {
  if (!seam_) return kNotInitialized;
  if (IsNullRecord(&info)) return kInvalidArgument;
  return parameters_->Describe(*seam_, index, &info) ? kResultOk : kInvalidArgument;
}

tresult QMC_VST3_API Vst3Component::getParamStringByValue(ParamID id, ParamValue normalized, String128 text) {
  if (!seam_) return kNotInitialized;
  if (!text || std::isnan(normalized)) return kInvalidArgument;
  const int control = parameters_->ControlId(id);
  if (control >= 0) {
    vst3text::ToUtf16(seam_->ValueText(control, normalized), text, 128);
    return kResultOk;
  }
  // With null for both results, this only asks whether the ID belongs to the MIDI map.
  if (!parameters_->MidiMapTarget(id, nullptr, nullptr)) return kInvalidArgument;
  vst3text::ToUtf16(std::to_string(ToCcValue(normalized)), text, 128);
  return kResultOk;
}

tresult QMC_VST3_API Vst3Component::getParamValueByString(ParamID id, char16* text, ParamValue& normalized) {
  if (!seam_) return kNotInitialized;
  if (!text || IsNullRecord(&normalized)) return kInvalidArgument;
  const std::string utf8 = vst3text::FromUtf16(text, 128);
  const int control = parameters_->ControlId(id);
  double value = 0.0;
  if (control >= 0) {
    if (!seam_->TextToNormalized(control, utf8.c_str(), &value)) return kResultFalse;
    normalized = value;
    return kResultOk;
  }
  if (!parameters_->MidiMapTarget(id, nullptr, nullptr)) return kInvalidArgument;
  char* end = nullptr;
  const long number = std::strtol(utf8.c_str(), &end, 10);
  // No leading number, or one outside 0 to 127, is refused and not clamped; strtol's answer to an
  // overflowing number falls outside the range too. Text after the digits is ignored, so "64 x"
  // counts as 64.
  if (end == utf8.c_str() || number < 0 || number > 127) return kResultFalse;
  // The inverse of ToCcValue: 64 becomes about 0.504, which rounds back to 64.
  normalized = number / 127.0;
  return kResultOk;
}

ParamValue QMC_VST3_API Vst3Component::normalizedParamToPlain(ParamID id, ParamValue normalized) {
  if (!seam_) return 0.0;
  const int control = parameters_->ControlId(id);
  if (control >= 0) return seam_->PlainFromNormalized(control, normalized);
  return parameters_->MidiMapTarget(id, nullptr, nullptr) ? ToCcValue(normalized) : 0.0;
}

ParamValue QMC_VST3_API Vst3Component::plainParamToNormalized(ParamID id, ParamValue plain) {
  if (!seam_) return 0.0;
  const int control = parameters_->ControlId(id);
  if (control >= 0) return seam_->NormalizedFromPlain(control, plain);
  // NaN has to be caught here, because both range comparisons below would be false for it and the
  // division would pass it on.
  if (!parameters_->MidiMapTarget(id, nullptr, nullptr) || std::isnan(plain)) return 0.0;
  return plain <= 0.0 ? 0.0 : plain >= 127.0 ? 1.0 : plain / 127.0;
}

ParamValue QMC_VST3_API Vst3Component::getParamNormalized(ParamID id) {
  if (!seam_) return 0.0;
  const int control = parameters_->ControlId(id);
  return control >= 0 ? seam_->Normalized(control) : 0.0;  // the MIDI map keeps no value
}

tresult QMC_VST3_API Vst3Component::setParamNormalized(ParamID id, ParamValue value) {
  if (!seam_) return kNotInitialized;
  const HostCallScope scope(hostCallDepth_);
  const int control = parameters_->ControlId(id);
  // A hidden MIDI map parameter is accepted but nothing is stored or sent. Its value becomes a CC
  // only when it arrives through process.
  if (control < 0) return parameters_->MidiMapTarget(id, nullptr, nullptr) ? kResultOk : kInvalidArgument;
  if (std::isnan(value)) return kInvalidArgument;
  // Hosts tell the controller side what they also send the processor side in process: the
  // first of the two to come sets the value and queues its CC, the other finds it set.
  if (!IsUnchanged(control, value)) seam_->SetNormalizedFromHost(control, value);
  return kResultOk;
}

tresult QMC_VST3_API Vst3Component::setComponentHandler(IComponentHandler* handler) {
  if (handler == handler_) return kResultOk;
  // The new handler is counted before the old one is released, so it cannot vanish if the old one
  // held its last reference. Null is allowed and leaves the component without a handler.
  if (handler) handler->addRef();
  if (handler_) handler_->release();
  handler_ = handler;
  return kResultOk;
}

IPlugView* QMC_VST3_API Vst3Component::createView(FIDString name) {
  if (!seam_ || !name || std::strcmp(name, kViewTypeEditor) != 0) return nullptr;
  // Running out of memory gives null instead of an exception crossing into the host. The view is
  // not noted in view_ yet; ViewAttached does that.
  return new (std::nothrow) Vst3View(*this);
}

// ---- IMidiMapping.

tresult QMC_VST3_API Vst3Component::getMidiControllerAssignment(std::int32_t busIndex, std::int16_t channel,
                                                                CtrlNumber controller, ParamID& id) {
  // Only the first event bus has a map. Before initialize there is no parameter list, and the
  // answer is that nothing is assigned.
  if (!parameters_ || busIndex != 0 || IsNullRecord(&id)) return kResultFalse;
  return parameters_->MidiMapId(channel, controller, &id) ? kResultTrue : kResultFalse;
}

// ---- What the controller tells the host.

void Vst3Component::BeginEdit(int id) { CallOnUiThread({Vst3UiCalls::Call::kBeginEdit, id}); }

void Vst3Component::PerformEdit(int id, double normalized) {
  Vst3UiCalls::Call call{Vst3UiCalls::Call::kPerformEdit, id};
  call.value = normalized;
  CallOnUiThread(call);
}

void Vst3Component::EndEdit(int id) { CallOnUiThread({Vst3UiCalls::Call::kEndEdit, id}); }

// The restart flag travels in the call's id field, and Deliver hands it to restartComponent as it
// is.
void Vst3Component::RescanValues() { CallOnUiThread({Vst3UiCalls::Call::kRestart, kParamValuesChanged}); }

bool Vst3Component::ResizeView(int width, int height) {
  Vst3UiCalls::Call call{Vst3UiCalls::Call::kResizeView};
  call.width = width;
  call.height = height;
  CallOnUiThread(call);
  return true;  // the editor has its size; the host's window follows
}

void Vst3Component::CallOnUiThread(const Vst3UiCalls::Call& call) {
  // Either condition alone sends the call to the queue: the wrong thread, or an open HostCallScope
  // even on the UI thread. A value the controller reports during setParamNormalized, for example,
  // is pushed here and delivered after that call has returned.
  if (!uiCalls_.OnUiThread() || hostCallDepth_.load() > 0) {
    uiCalls_.Push(call);
    uiWake_.Wake();
    return;
  }
  DeliverUiCalls();  // what other threads collected came first
  Deliver(call);
}

void Vst3Component::DeliverUiCalls() {
  // The conditions are tested again because a wake can arrive while a host call is still open. The
  // calls then stay queued for a later wake or for the next direct call; closing a HostCallScope
  // does not deliver them itself.
  if (!uiCalls_.Waiting() || !uiCalls_.OnUiThread() || hostCallDepth_.load() > 0) return;
  for (const Vst3UiCalls::Call& call : uiCalls_.TakeAll()) Deliver(call);
}

void Vst3Component::Deliver(const Vst3UiCalls::Call& call) {
  const ParamID id = static_cast<ParamID>(call.id);
  // Calls may have waited in the queue, so handler and view are looked up now and not when the
  // call was made. If the one needed is gone, the call is dropped.
  switch (call.kind) {
    case Vst3UiCalls::Call::kBeginEdit:
      if (handler_) handler_->beginEdit(id);
      break;
    case Vst3UiCalls::Call::kPerformEdit:
      if (handler_) handler_->performEdit(id, call.value);
      break;
    case Vst3UiCalls::Call::kEndEdit:
      if (handler_) handler_->endEdit(id);
      break;
    case Vst3UiCalls::Call::kRestart:
      if (handler_) handler_->restartComponent(call.id);
      break;
    case Vst3UiCalls::Call::kResizeView:
      if (view_) view_->ResizeFrame(call.width, call.height);
      break;
  }
}

// ---- The view.

void Vst3Component::ViewAttached(Vst3View* view, FUnknown* frame) {
  view_ = view;
  uiWake_.AttachFrame(frame);
}

void Vst3Component::ViewRemoved(Vst3View* view) {
  // Only the view attached last may clear the pointer and detach the frame. If a new view was
  // attached before the old one reports its removal, the new one stays in place.
  if (view_ != view) return;
  view_ = nullptr;
  uiWake_.DetachFrame();
}
