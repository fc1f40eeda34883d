// Construction of the binding, the effect record, editor attachment and host identification.
#include "vst/IEffectVST.h"

#include <cctype>
#include <cstring>
#include <limits>

#include "core/IEditorView.h"
#include "core/TextCopy.h"

namespace {
// text must be lower case, because the product string is lowered before the search and a capital
// here would never match.
struct HostPattern {
  const char* text;
  IHostKind kind;
};

// Order matters: the first text found anywhere in the lower-case product string wins.
constexpr HostPattern kHostPatterns[] = {
    {"cubase", kHostCubase},
    {"reaper", kHostReaper},
    {"nuendo", kHostNuendo},
    {"cakewalk", kHostCakewalk},
    {"samplitude", kHostSamplitude},
    {"fruity", kHostFruity},
    {"live", kHostLive},
    {"melodyne", kHostMelodyne},
    {"vstmanlib", kHostVstManLib},
    {"aulab", kHostAulab},
    {"garageband", kHostGarageBand},
    {"forte", kHostForte},
    {"chainer", kHostChainer},
    {"audition", kHostAudition},
    {"orion", kHostOrion},
    {"sawstudio", kHostSawStudio},
    {"logic", kHostLogic},
    {"digital", kHostDigital},
    {"audiomulch", kHostAudioMulch},
    {"presonus", kHostPreSonus},
    {"vst3plugintesthost", kHostVst3TestHost},
    {"protools", kHostProTools},
    {"ardour", kHostArdour},
    {"openmpt", kHostOpenMpt},
    {"renoise", kHostRenoise},
    {"standalone", kHostStandalone},
    {"wavelab", kHostWaveLab},
};

// Hosts of these kinds take at most two channels each way.
bool LimitsToStereo(IHostKind kind) {
  return kind == kHostForte || kind == kHostAudition || kind == kHostOrion || kind == kHostSawStudio;
}
}  // namespace

// effect_ refers to the record inside the block gate_ owns, so gate_ must be initialised first,
// which the order of the member declarations decides.
IEffectVST::IEffectVST(audioMasterCallback host, const IEffectSettings& settings)
    : IEffectBase(settings), gate_(new CallGateBlock), effect_(gate_->effect), host_(host) {
  InitialiseEffectRecord();
  SetArrangement(inputArrangement_, NumInputs());
  SetArrangement(outputArrangement_, NumOutputs());
  ConnectInputs(0, NumInputs(), true);
  ConnectOutputs(0, NumOutputs(), true);
  SetMaxBlockSize(1024);  // every channel has a buffer before the host names its block size
  KeepAudioSettingsForHandOver();
  // NaN compares unequal to everything, itself included, so an untouched slot has to be recognised
  // with an isnan test, not with ==.
  for (auto& value : deferredValues_) value.store(std::numeric_limits<float>::quiet_NaN(), std::memory_order_relaxed);
}

// Gives up the instance's own place among the block's users. If a host call is still counted in,
// the block stays until that call leaves; otherwise it is freed here. Release has to come last
// because effect_ lies inside the block.
IEffectVST::~IEffectVST() {
  programChunk_.Clear();
  bankChunk_.Clear();
  effect_.object = nullptr;
  gate_->plugin.store(nullptr, std::memory_order_release);
  gate_->Release();
}

void IEffectVST::InitialiseEffectRecord() {
  std::memset(&effect_, 0, sizeof(effect_));
  effect_.magic = kEffectMagic;
  effect_.dispatcher = &DispatcherProc;
  effect_.process = &ProcessProc;
  effect_.setParameter = &SetParameterProc;
  effect_.getParameter = &GetParameterProc;
  effect_.numPrograms = NumPresets();
  effect_.numParams = FirstRunParamCount();
  effect_.numInputs = NumInputs();
  effect_.numOutputs = NumOutputs();
  effect_.flags = effFlagsCanReplacing | effFlagsCanDoubleReplacing;
  if (stateAsChunk_) effect_.flags |= effFlagsProgramChunks;
  if (instrument_) effect_.flags |= effFlagsIsSynth;
  if (LegalIO(1, -1)) effect_.flags |= effFlagsCanMono;
  effect_.initialDelay = latency_;
  effect_.ioRatio = 1.0f;
  effect_.object = static_cast<void*>(this);
  effect_.uniqueID = uniqueId_;
  effect_.version = DecimalVersion();
  effect_.processReplacing = &ProcessReplacingProc;
  effect_.processDoubleReplacing = &ProcessDoubleReplacingProc;
  // Stored last and with release order, so a thread that loads the pointer with acquire also sees
  // the filled record.
  gate_->plugin.store(this, std::memory_order_release);
}

void IEffectVST::SetArrangement(VstSpeakerArrangement& arrangement, int channels) {
  std::memset(&arrangement, 0, sizeof(arrangement));
  arrangement.numChannels = channels;
  // Only none, mono and stereo have a type of their own here; 6 channels, for example, become
  // kSpeakerArrUserDefined.
  arrangement.type = channels == 0   ? kSpeakerArrEmpty
                     : channels == 1 ? kSpeakerArrMono
                     : channels == 2 ? kSpeakerArrStereo
                                     : kSpeakerArrUserDefined;
}

// Only reads the pointer and does not count itself in as a user, so it keeps neither the block nor
// the instance alive. The result is null once the instance has been destroyed, as long as the
// block still exists.
IEffectVST* IEffectVST::FromEffect(AEffect* effect) {
  return effect ? CallGateBlock::FromEffect(effect)->plugin.load(std::memory_order_acquire) : nullptr;
}

void IEffectVST::AttachEditor(IEditorView* editor) {
  if (!editor) return;
  ScopedLock lock(this);
  IEffectBase::AttachEditor(editor);
  effect_.flags |= effFlagsHasEditor;
  editRect_.top = 0;
  editRect_.left = 0;
  // The rectangle holds 16-bit values, so the editor's height and width must not exceed 32767.
  editRect_.bottom = static_cast<std::int16_t>(editor->Height());
  editRect_.right = static_cast<std::int16_t>(editor->Width());
}

IHostKind IEffectVST::HostKindFromProductString(const char* productString) {
  char lower[kProductStringSize] = {};
  CopyText(lower, productString);
  // The cast to unsigned char matters: tolower is undefined for the negative values that bytes
  // above 127 have where char is signed.
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const HostPattern& pattern : kHostPatterns) {
    if (std::strstr(lower, pattern.text)) return pattern.kind;
  }
  return kHostUnrecognised;
}

IHostKind IEffectVST::GetHostKind() {
  // kHostUnknown means not asked yet. A host without a matching pattern is kept as
  // kHostUnrecognised, so it is not asked again either.
  if (hostKind_ != kHostUnknown) return hostKind_;
  char product[kProductStringSize] = {};
  CallHost(audioMasterGetProductString, 0, 0, product);
  product[kProductStringSize - 1] = '\0';  // a host that fills the whole buffer still ends here
  std::int32_t version = 0;
  if (product[0] != '\0') {
    const VstIntPtr decimal = CallHost(audioMasterGetVendorVersion);
    // Zero, negative or too large answers leave the version at 0, and so does a host that gives no
    // product name.
    if (decimal > 0 && decimal < 0x7fffffff) {
      const std::int32_t v = static_cast<std::int32_t>(decimal);
      // Packs two decimal digits each for minor and patch into bytes below the major number:
      // 120304 becomes 12, 3 and 4, stored as 0x0C0304.
      version = (v / 10000) << 16 | (v / 100 % 100) << 8 | v % 100;
    }
  }
  hostKind_ = HostKindFromProductString(product);
  hostVersion_ = version;
  return hostKind_;
}

void IEffectVST::PrepareForHost() {
  if (hostPrepared_) return;
  // Set before the host is called, so a host that calls back into this method during those
  // questions does not start it a second time.
  hostPrepared_ = true;
  if (LimitsToStereo(GetHostKind())) {
    // Channel indices start at 0, so this disconnects everything from the third on: with 6 inputs,
    // the 4 beginning at index 2.
    ConnectInputs(2, NumInputs() - 2, false);
    ConnectOutputs(2, NumOutputs() - 2, false);
  }
  inputArrangement_.numChannels = NumInputs();
  outputArrangement_.numChannels = NumOutputs();
  effect_.numInputs = NumInputs();
  effect_.numOutputs = NumOutputs();
  // The host takes a plain void pointer, so it gets a writable copy and not the constant text.
  char capability[64] = {};
  CopyText(capability, VstCanDo::kCanDoMidiOnlyInProcess, sizeof capability);
  // Only an answer of exactly 1 counts as yes; 0, which is also what CallHost gives without a host
  // callback, counts as no.
  midiOnlyInProcess_.store(CallHost(audioMasterCanDo, 0, 0, capability) == 1, std::memory_order_relaxed);
  // Comes last, so whatever reacts to it finds the host kind, channel counts and MIDI answer
  // already settled.
  OnHostIdentified();
}

// The host reads the delay straight from the record, so it has to change together with the base's
// own value.
void IEffectVST::SetLatencySamples(int samples) {
  IEffectBase::SetLatencySamples(samples);
  effect_.initialDelay = samples;
}

// Without a callback every question gets 0, so GetHostKind then settles on kHostUnrecognised with
// version 0. The host is handed the same record address it holds for this plug-in.
VstIntPtr IEffectVST::CallHost(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt) {
  return host_ ? host_(&effect_, opcode, index, value, ptr, opt) : 0;
}
