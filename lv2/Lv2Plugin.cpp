#include "lv2/Lv2Plugin.h"

#include <lv2/atom/util.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/midi/midi.h>
#include <lv2/options/options.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <new>

#include "lv2/Lv2Identity.h"

namespace {
static_assert(ControllerSeam::kParameterCount <= 64, "one bit per id in the changed-ids mask");
static_assert(sizeof(LV2_Atom_Sequence) == Lv2PortLayout::kSequenceHeaderBytes, "the sequence header's size");
static_assert(sizeof(LV2_Atom_Event) + 8 == Lv2PortLayout::kEventBytes, "a MIDI event's size in a sequence");

// Blocks assumed when the host does not say (no options feature).
constexpr int kDefaultMaxBlock = 8192;
constexpr float kNoValue = std::numeric_limits<float>::quiet_NaN();
// A port's last seen value when it was not connected at a restore: whatever it shows first
// counts as seen, not as a change. A NaN payload no host writes.
constexpr std::uint32_t kUnseenBits = 0x7FA0DEADu;

const void* FeatureData(const LV2_Feature* const* features, const char* uri) {
  for (int i = 0; features && features[i]; ++i)
    if (std::strcmp(features[i]->URI, uri) == 0) return features[i]->data;
  return nullptr;
}

std::uint32_t BitsOf(float value) {
  std::uint32_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

// One MIDI event as the sequence carries it.
struct MidiAtomEvent {
  LV2_Atom_Event event;
  std::uint8_t bytes[8];
};
}  // namespace

Lv2Plugin* Lv2Plugin::Create(double sampleRate, const LV2_Feature* const* features) {
  const auto* map = static_cast<const LV2_URID_Map*>(FeatureData(features, LV2_URID__map));
  if (!map || !map->map) return nullptr;
  std::unique_ptr<Lv2Plugin> plugin(new (std::nothrow) Lv2Plugin);
  if (!plugin) return nullptr;
  Uris& uris = plugin->uris_;
  uris.atomChunk = map->map(map->handle, LV2_ATOM__Chunk);
  uris.atomInt = map->map(map->handle, LV2_ATOM__Int);
  uris.atomSequence = map->map(map->handle, LV2_ATOM__Sequence);
  uris.midiEvent = map->map(map->handle, LV2_MIDI__MidiEvent);
  uris.stateChunk = map->map(map->handle, Lv2Identity::kStateChunkUri);
  uris.maxBlockLength = map->map(map->handle, LV2_BUF_SIZE__maxBlockLength);
  uris.nominalBlockLength = map->map(map->handle, LV2_BUF_SIZE__nominalBlockLength);

  plugin->seam_ = ControllerSeam::Create(*plugin);
  if (!plugin->seam_) return nullptr;
  plugin->seam_->Prepare(sampleRate, MaxBlockLength(uris, features));
  plugin->layout_.reset(new Lv2PortLayout(*plugin->seam_));

  plugin->controlCount_ = plugin->layout_->ControlCount();
  for (int k = 0; k < plugin->controlCount_; ++k) {
    ControlPorts& control = plugin->controls_[k];
    control.id = plugin->layout_->IdOfControl(k);
    // A port that first shows something else than the controller's value is a host change
    // (a preset of port values, say): it goes to the unit in the first run.
    control.lastInput = BitsOf(plugin->PlainValueOfControl(k));
    control.lastShown = kNoValue;
  }
  plugin->paramIn_.resize(static_cast<std::size_t>(plugin->controlCount_));
  plugin->paramOut_.resize(ControllerSeam::kMaxParamOutPerCall);
  plugin->midiInEvents_.resize(kMaxMidiInPerRun);
  plugin->midiOutEvents_.resize(ControllerSeam::kMaxMidiOutPerCall);
  return plugin.release();
}

int Lv2Plugin::MaxBlockLength(const Uris& uris, const LV2_Feature* const* features) {
  const auto* options = static_cast<const LV2_Options_Option*>(FeatureData(features, LV2_OPTIONS__options));
  int nominal = 0;
  for (int i = 0; options && options[i].key; ++i) {
    const LV2_Options_Option& option = options[i];
    if (option.type != uris.atomInt || option.size != sizeof(std::int32_t) || !option.value) continue;
    const std::int32_t value = *static_cast<const std::int32_t*>(option.value);
    if (value <= 0) continue;
    if (option.key == uris.maxBlockLength) return value;
    if (option.key == uris.nominalBlockLength) nominal = value;
  }
  return nominal > kDefaultMaxBlock ? nominal : kDefaultMaxBlock;
}

Lv2Plugin::~Lv2Plugin() {
  if (seam_ && active_.load()) seam_->SetActive(false);
}

void Lv2Plugin::ConnectPort(std::uint32_t port, void* data) {
  if (port <= Lv2PortLayout::kAudioOutRight) {
    audio_[port] = static_cast<float*>(data);
  } else if (port == Lv2PortLayout::kMidiIn) {
    midiIn_ = static_cast<const LV2_Atom_Sequence*>(data);
  } else if (port == Lv2PortLayout::kMidiOut) {
    midiOut_ = static_cast<LV2_Atom_Sequence*>(data);
  } else {
    bool isOutput = false;
    const int k = layout_->ControlOfPort(port, &isOutput);
    if (k < 0) return;
    ControlPorts& control = controls_[k];
    if (isOutput) {
      control.output = static_cast<float*>(data);
      control.lastShown = kNoValue;  // new memory: write the value there at the next run
      outputsStale_.store(true, std::memory_order_release);
    } else {
      control.input = static_cast<const float*>(data);
    }
  }
}

void Lv2Plugin::Activate() {
  active_.store(true);
  seam_->SetActive(true);
}

void Lv2Plugin::Deactivate() {
  seam_->SetActive(false);
  active_.store(false);
}

float Lv2Plugin::PlainValueOfControl(int k) const {
  const int id = layout_->IdOfControl(k);
  return static_cast<float>(seam_->PlainFromNormalized(id, seam_->Normalized(id)));
}

// ---- Run.

void Lv2Plugin::Run(std::uint32_t frames) {
  if (!active_.load(std::memory_order_relaxed)) {
    PassAudioOnly(frames);
    return;
  }
  SeamProcessCall call;
  call.frames = static_cast<int>(frames);
  call.inputs32 = &audio_[Lv2PortLayout::kAudioInLeft];
  call.outputs32 = &audio_[Lv2PortLayout::kAudioOutLeft];
  call.paramIn = paramIn_.data();
  call.paramInCount = ReadControlInputs();
  call.midiIn = midiInEvents_.data();
  call.midiInCount = ReadMidiIn(frames);
  call.midiOut = midiOutEvents_.data();
  call.midiOutCapacity = static_cast<int>(midiOutEvents_.size());
  call.paramOut = paramOut_.data();
  call.paramOutCapacity = static_cast<int>(paramOut_.size());
  seam_->Process(call);
  WriteMidiOut(call);
  for (int i = 0; i < call.paramOutCount; ++i)
    if (layout_->ControlOfId(call.paramOut[i].id) >= 0) MarkChanged(call.paramOut[i].id);
  // Taken before the values are read: a change told after it is written in the next run.
  const bool stale = outputsStale_.load(std::memory_order_acquire) && outputsStale_.exchange(false);
  if (stale || call.paramInCount > 0 || call.paramOutCount > 0) WriteControlOutputs();
}

void Lv2Plugin::PassAudioOnly(std::uint32_t frames) {
  for (std::uint32_t c = 0; c < 2; ++c) {
    const float* in = audio_[Lv2PortLayout::kAudioInLeft + c];
    float* out = audio_[Lv2PortLayout::kAudioOutLeft + c];
    if (in && out && in != out) std::memcpy(out, in, sizeof(float) * frames);
  }
  if (midiOut_) {
    midiOut_->atom.type = uris_.atomSequence;
    midiOut_->atom.size = sizeof(LV2_Atom_Sequence_Body);
    midiOut_->body.unit = 0;
    midiOut_->body.pad = 0;
  }
}

double Lv2Plugin::TakeInputMove(ControlPorts& control) {
  if (!control.input) return kNoValue;
  // Compared as bits: one integer test per port in the common case of no change.
  const float value = *control.input;
  const std::uint32_t bits = BitsOf(value);
  std::uint32_t seen = control.lastInput.load(std::memory_order_relaxed);
  if (bits == seen) return kNoValue;
  // Lost: a Save (or the run) on the other thread took this move.
  if (!control.lastInput.compare_exchange_strong(seen, bits, std::memory_order_relaxed)) return kNoValue;
  if (std::isnan(value) || seen == kUnseenBits) return kNoValue;
  const double normalized = seam_->NormalizedFromPlain(control.id, value);
  // The host showing what the controller holds (an editor's write-back) is no change.
  if (static_cast<float>(normalized) == static_cast<float>(seam_->Normalized(control.id))) return kNoValue;
  return normalized;
}

int Lv2Plugin::ReadControlInputs() {
  int count = 0;
  for (int k = 0; k < controlCount_; ++k) {
    // The common case, no move, in a few instructions per port; the host writes the ports
    // only between runs, so the move read below is the value tested here.
    const ControlPorts& control = controls_[k];
    if (!control.input || BitsOf(*control.input) == control.lastInput.load(std::memory_order_relaxed)) continue;
    const double normalized = TakeInputMove(controls_[k]);
    if (std::isnan(normalized)) continue;
    paramIn_[static_cast<std::size_t>(count++)] = SeamParamChange{controls_[k].id, 0, normalized};
  }
  return count;
}

void Lv2Plugin::TakeInputMovesOutsideRun() {
  for (int k = 0; k < controlCount_; ++k) {
    const double normalized = TakeInputMove(controls_[k]);
    if (std::isnan(normalized)) continue;
    // The seam's thread-safe host change: sets the value now, its CC goes out in the next run.
    seam_->SetNormalizedFromHost(controls_[k].id, normalized);
    outputsStale_.store(true, std::memory_order_release);
  }
}

int Lv2Plugin::ReadMidiIn(std::uint32_t frames) {
  if (!midiIn_ || midiIn_->atom.type != uris_.atomSequence) return 0;
  int count = 0;
  LV2_ATOM_SEQUENCE_FOREACH(midiIn_, event) {
    if (count >= kMaxMidiInPerRun) break;
    // Short messages only: the controller reads and passes on nothing longer.
    if (event->body.type != uris_.midiEvent || event->body.size == 0 || event->body.size > 3) continue;
    SeamMidiEvent& out = midiInEvents_[static_cast<std::size_t>(count++)];
    const std::int64_t time = event->time.frames;
    out.frame = time < 0 ? 0 : time >= frames ? static_cast<int>(frames > 0 ? frames - 1 : 0) : static_cast<int>(time);
    out.size = static_cast<int>(event->body.size);
    std::memset(out.bytes, 0, sizeof out.bytes);
    std::memcpy(out.bytes, LV2_ATOM_BODY_CONST(&event->body), event->body.size);
  }
  return count;
}

void Lv2Plugin::WriteMidiOut(const SeamProcessCall& call) {
  if (!midiOut_) return;
  const std::uint32_t capacity = midiOut_->atom.size;
  midiOut_->atom.type = uris_.atomSequence;
  midiOut_->atom.size = sizeof(LV2_Atom_Sequence_Body);
  midiOut_->body.unit = 0;
  midiOut_->body.pad = 0;
  MidiAtomEvent message = {};
  message.event.body.type = uris_.midiEvent;
  for (int i = 0; i < call.midiOutCount; ++i) {
    const SeamMidiEvent& event = call.midiOut[i];
    message.event.time.frames = event.frame;
    message.event.body.size = static_cast<std::uint32_t>(event.size);
    std::memcpy(message.bytes, event.bytes, sizeof event.bytes);
    // A host that gave less room than the Turtle asks for loses the rest of this block.
    if (!lv2_atom_sequence_append_event(midiOut_, capacity, &message.event)) break;
  }
}

void Lv2Plugin::WriteControlOutputs() {
  for (int k = 0; k < controlCount_; ++k) {
    ControlPorts& control = controls_[k];
    if (!control.output) continue;
    const float normalized = static_cast<float>(seam_->Normalized(control.id));
    if (normalized == control.lastShown) continue;
    control.lastShown = normalized;
    *control.output = PlainValueOfControl(k);
  }
}

// ---- State.

LV2_State_Status Lv2Plugin::Save(LV2_State_Store_Function store, LV2_State_Handle handle) {
  if (!store) return LV2_STATE_ERR_UNKNOWN;
  TakeInputMovesOutsideRun();
  const std::vector<std::uint8_t> chunk = seam_->SaveState();
  if (chunk.empty()) return LV2_STATE_ERR_UNKNOWN;
  return store(handle, uris_.stateChunk, chunk.data(), chunk.size(), uris_.atomChunk,
               LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE);
}

LV2_State_Status Lv2Plugin::Restore(LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle) {
  if (!retrieve) return LV2_STATE_ERR_UNKNOWN;
  std::size_t size = 0;
  std::uint32_t type = 0;
  std::uint32_t flags = 0;
  const void* data = retrieve(handle, uris_.stateChunk, &size, &type, &flags);
  if (!data) return LV2_STATE_ERR_NO_PROPERTY;
  if (type != uris_.atomChunk) return LV2_STATE_ERR_BAD_TYPE;
  if (!seam_->LoadState(data, size)) return LV2_STATE_ERR_UNKNOWN;
  // What the ports show now counts as seen: a port left stale sends nothing over the state. A
  // port the host writes after the restore is a host change, sent after the state: that is how
  // a preset's port values reach a host that hands them to the ports only at the next run.
  // Nothing else runs during a restore, so the plain stores race with no one.
  for (int k = 0; k < controlCount_; ++k) {
    ControlPorts& control = controls_[k];
    control.lastInput.store(control.input ? BitsOf(*control.input) : kUnseenBits, std::memory_order_relaxed);
  }
  return LV2_STATE_SUCCESS;
}

// ---- What the controller tells its host.

void Lv2Plugin::PerformEdit(int id, double) {
  outputsStale_.store(true, std::memory_order_release);
  if (layout_ && layout_->ControlOfId(id) >= 0) MarkChanged(id);
}

void Lv2Plugin::RescanValues() { MarkAllChanged(); }

void Lv2Plugin::MarkAllChanged() {
  outputsStale_.store(true, std::memory_order_release);
  if (!layout_) return;
  for (int k = 0; k < layout_->ControlCount(); ++k) MarkChanged(layout_->IdOfControl(k));
}

bool Lv2Plugin::ResizeView(int width, int height) {
  if (!editorAttached_.load() || width <= 0 || height <= 0) return false;
  resizeRequest_.store(static_cast<std::uint64_t>(width) << 32 | static_cast<std::uint32_t>(height));
  return true;
}

bool Lv2Plugin::TakeResizeRequest(int* width, int* height) {
  if (resizeRequest_.load(std::memory_order_acquire) == 0) return false;
  const std::uint64_t request = resizeRequest_.exchange(0);
  if (request == 0) return false;
  *width = static_cast<int>(request >> 32);
  *height = static_cast<int>(request & 0xFFFFFFFFu);
  return true;
}
