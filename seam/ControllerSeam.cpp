// The seam drives the controller through the VST2 binding's own entry points, as a host does,
// and answers the binding's host callback itself: parameters and notifications go to the
// format's binding, MIDI handed over inside a Process call goes into that call's midiOut, and
// MIDI handed over outside one is refused (these formats carry MIDI only inside process), so
// it stays owed and the host is asked to process. The seam tells the controller so when it
// asks: everything waits for the next process call.
#include "seam/ControllerSeam.h"

#include <cmath>
#include <cstring>
#include <new>
#include <thread>

#include "controller/ProductIdentity.h"
#include "controller/QuenMarzelController.h"
#include "core/IEditorView.h"
#include "core/TextCopy.h"
#include "gui/IEditorResizeControl.h"
#include "vst/PluginEntry.h"
#include "vst/VstAbi.h"

#if !defined(_WIN32)
#include <qmc_layer.h>
#endif

namespace {
// The host callback's answer for a controller still being built: its first calls come from
// inside CreatePluginInstance, before the record's user field can name the seam.
thread_local ControllerSeam* tSeamBeingBuilt = nullptr;

constexpr int kMaxMidiIn = 256;
constexpr VstInt32 kHostProductBytes = kVstMaxVendorStrLen;

bool IsOffOnList(const IEffectParam& param) {
  if (param.ValueTextCount() != 2) return false;
  return std::strcmp(param.ValueTextAt(0)->text, "OFF") == 0 && std::strcmp(param.ValueTextAt(1)->text, "ON") == 0;
}

QuenMarzelController* ControllerOf(AEffect* effect) {
  return static_cast<QuenMarzelController*>(IEffectVST::FromEffect(effect));
}
}  // namespace

struct ControllerSeam::Callback {
  // [any thread] The binding's calls to its host.
  static VstIntPtr VSTCALLBACK Proc(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                                    float opt) {
    ControllerSeam* seam = effect && effect->user ? static_cast<ControllerSeam*>(effect->user) : tSeamBeingBuilt;
    return seam ? seam->Answer(opcode, index, value, ptr, opt) : 0;
  }
};

// Scratch the seam owns for one Process call: the VST2 event list of the incoming MIDI, silent
// channels for the host's null inputs, and channels that take what null outputs would get (apart
// from the silence, which must stay silent).
struct ControllerSeam::Scratch {
  VstMidiEvent events[kMaxMidiIn] = {};
  VstEventList<kMaxMidiIn> list = {};
  std::vector<float> silence32;
  std::vector<double> silence64;
  std::vector<float> discard32;
  std::vector<double> discard64;
  float* channels32[4] = {};
  double* channels64[4] = {};
};

std::unique_ptr<ControllerSeam> ControllerSeam::Create(ISeamHost& host) {
  std::unique_ptr<ControllerSeam> seam(new (std::nothrow) ControllerSeam(host));
  if (!seam || !seam->Build()) return nullptr;
  return seam;
}

ControllerSeam::ControllerSeam(ISeamHost& host) : host_(host), scratch_(new Scratch) {
  for (auto& value : values_) value.store(0.0f, std::memory_order_relaxed);
}

bool ControllerSeam::Build() {
  tSeamBeingBuilt = this;
  effect_ = CreatePluginInstance(&Callback::Proc);
  tSeamBeingBuilt = nullptr;
  if (!effect_) return false;
  effect_->user = this;
  controller_ = ControllerOf(effect_);
  Dispatch(effOpen);
  Prepare(44100.0, 512);
  DescribeParameters();
  ReadAllValues();
  return true;
}

ControllerSeam::~ControllerSeam() {
  if (!effect_) return;
  if (editorOpen_) CloseEditor();
  if (active_.load()) SetActive(false);
  closing_.store(true);
  Dispatch(effClose);  // what still waits is dropped: no process call will carry it
}

// ---- Identity.

const char* ControllerSeam::Name() { return ProductIdentity::kHostEffectName; }
const char* ControllerSeam::Vendor() { return ProductIdentity::kMakerName; }
const char* ControllerSeam::VersionText() { return QMC_VERSION_TEXT; }
std::int32_t ControllerSeam::UniqueId() { return ProductIdentity::kUniqueId; }

// ---- Parameters.

void ControllerSeam::DescribeParameters() {
  QuenMarzelController* controller = ControllerOf(effect_);
  for (int id = 0; id < kParameterCount; ++id) {
    SeamParameterInfo& info = infos_[id];
    info.id = id;
    const IEffectParam* param = controller->GetParam(id);
    const ParamCCHandler* handler = controller->HandlerAt(id);
    if (!param || !handler || param->Kind() == kParamNone) continue;  // a spacer
    info.name = param->Name();
    info.unit = param->Label();
    info.group = param->Group();
    info.minimum = static_cast<int>(param->Minimum());
    info.maximum = static_cast<int>(param->Maximum());
    info.defaultPlain = static_cast<int>(param->DefaultValue());
    info.stepCount = info.maximum - info.minimum;
    const bool isChannel = info.name == QuenMarzelController::kChannelParamName;
    info.ccNumber = isChannel ? -1 : handler->CCNumber();
    if (param->ValueTextCount() > 0) {
      info.kind = IsOffOnList(*param) ? SeamParamKind::kSwitch : SeamParamKind::kList;
      for (int i = 0; i < param->ValueTextCount(); ++i) info.valueNames.emplace_back(param->ValueTextAt(i)->text);
    } else {
      info.kind = param->Kind() == kParamBool ? SeamParamKind::kSwitch : SeamParamKind::kNumber;
    }
  }
}

SeamParameterInfo ControllerSeam::ParameterInfo(int id) const {
  if (id < 0 || id >= kParameterCount) return SeamParameterInfo();
  return infos_[id];
}

double ControllerSeam::Normalized(int id) const {
  if (id < 0 || id >= kParameterCount) return 0.0;
  return values_[id].load(std::memory_order_acquire);
}

double ControllerSeam::PlainFromNormalized(int id, double normalized) const {
  const IEffectParam* param = id >= 0 && id < kParameterCount ? ControllerOf(effect_)->GetParam(id) : nullptr;
  if (!param || std::isnan(normalized)) return 0.0;
  return param->PlainValueFor(normalized < 0.0 ? 0.0 : normalized > 1.0 ? 1.0 : normalized);
}

double ControllerSeam::NormalizedFromPlain(int id, double plain) const {
  const IEffectParam* param = id >= 0 && id < kParameterCount ? ControllerOf(effect_)->GetParam(id) : nullptr;
  if (!param || std::isnan(plain)) return 0.0;
  const double limited = plain < param->Minimum() ? param->Minimum() : plain > param->Maximum() ? param->Maximum() : plain;
  return param->NormalizedValue(limited);
}

void ControllerSeam::SetNormalizedFromHost(int id, double normalized) {
  if (id < 0 || id >= kParameterCount || std::isnan(normalized)) return;
  effect_->setParameter(effect_, id, static_cast<float>(normalized));
  NoteValue(id, effect_->getParameter(effect_, id));
  RequestProcessIfWaiting();
}

std::string ControllerSeam::ValueText(int id, double normalized) const {
  const IEffectParam* param = id >= 0 && id < kParameterCount ? ControllerOf(effect_)->GetParam(id) : nullptr;
  if (!param || infos_[id].kind == SeamParamKind::kSpacer || std::isnan(normalized)) return std::string();
  // The value the parameter would take, rounded to its step, shown as the editor shows it.
  char text[IEffectParam::kTextSize] = {};
  param->FormatForHost(PlainFromNormalized(id, normalized), false, text, true);
  return text;
}

bool ControllerSeam::TextToNormalized(int id, const char* text, double* normalized) const {
  const IEffectParam* param = id >= 0 && id < kParameterCount ? ControllerOf(effect_)->GetParam(id) : nullptr;
  if (!param || !text || !normalized || infos_[id].kind == SeamParamKind::kSpacer) return false;
  double plain = 0.0;
  if (!IEffectVST::ReadParameterText(*param, text, &plain)) return false;
  *normalized = NormalizedFromPlain(id, plain);
  return true;
}

void ControllerSeam::NoteValue(int id, double normalized) {
  if (id >= 0 && id < kParameterCount) values_[id].store(static_cast<float>(normalized), std::memory_order_release);
}

void ControllerSeam::ReadAllValues() {
  for (int id = 0; id < kParameterCount; ++id) NoteValue(id, effect_->getParameter(effect_, id));
}

// ---- State.

std::size_t ControllerSeam::MaxStateBytes() { return static_cast<std::size_t>(IEffectVST::kMaxChunkBytes); }

std::vector<std::uint8_t> ControllerSeam::SaveState() {
  const std::lock_guard<std::recursive_mutex> lock(stateLock_);
  void* data = nullptr;
  const VstIntPtr size = Dispatch(effGetChunk, 0, 0, &data);
  if (size <= 0 || !data) return {};
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  return std::vector<std::uint8_t>(bytes, bytes + size);
}

bool ControllerSeam::LoadState(const void* data, std::size_t size) {
  if (!data || size == 0 || size > MaxStateBytes()) return false;
  // The binding's effSetChunk does not change the data; the cast is only its signature's.
  bool accepted = false;
  {
    const std::lock_guard<std::recursive_mutex> lock(stateLock_);
    accepted = Dispatch(effSetChunk, 0, static_cast<VstIntPtr>(size), const_cast<void*>(data)) == 1;
  }
  if (!accepted) return false;
  ReadAllValues();
  host_.RescanValues();
  RequestProcessIfWaiting();
  return true;
}

// ---- Audio.

void ControllerSeam::Prepare(double sampleRate, int maxFrames) {
  if (sampleRate > 0.0 && std::isfinite(sampleRate)) Dispatch(effSetSampleRate, 0, 0, nullptr, static_cast<float>(sampleRate));
  if (maxFrames > 0) {
    Dispatch(effSetBlockSize, 0, maxFrames);
    const std::size_t frames = static_cast<std::size_t>(maxFrames);
    scratch_->silence32.assign(frames, 0.0f);
    scratch_->silence64.assign(frames, 0.0);
    scratch_->discard32.assign(frames, 0.0f);
    scratch_->discard64.assign(frames, 0.0);
  }
}

void ControllerSeam::SetActive(bool active) {
  if (active_.exchange(active) == active) return;
  Dispatch(effMainsChanged, 0, active ? 1 : 0);
  if (active) {
    Dispatch(effStartProcess);
    RequestProcessIfWaiting();
  } else {
    Dispatch(effStopProcess);
  }
}

bool ControllerSeam::InsideProcessOnThisThread() const {
  return call_.load(std::memory_order_acquire) && processThread_.load(std::memory_order_acquire) == std::this_thread::get_id();
}

void ControllerSeam::Process(SeamProcessCall& call) {
  call.midiOutCount = 0;
  call.paramOutCount = 0;
  const int frames = call.frames > 0 ? call.frames : 0;
  const int paramInCount = call.paramIn ? call.paramInCount : 0;
  const bool midiIn = call.midiIn && call.midiInCount > 0;
  // A block with nothing to do (no host change or MIDI in it, nothing waiting in the
  // controller) only passes its audio: the controller's own block would find no work either.
  if (paramInCount <= 0 && !midiIn && controller_->TakeQuietBlock(frames)) {
    if (call.outputs64) {
      PassAudio(call.inputs64, call.outputs64, frames);
    } else {
      PassAudio(call.inputs32, call.outputs32, frames);
    }
    return;
  }
  RunControllerBlock(call, frames, paramInCount);
}

void ControllerSeam::RunControllerBlock(SeamProcessCall& call, int frames, int paramInCount) {
  processThread_.store(std::this_thread::get_id(), std::memory_order_release);
  call_.store(&call, std::memory_order_release);
  QuenMarzelController* controller = controller_;
  for (int i = 0; i < paramInCount; ++i) {
    const SeamParamChange& change = call.paramIn[i];
    if (change.id < 0 || change.id >= kParameterCount || std::isnan(change.normalized)) continue;
    controller->SetParameterFromAudioThread(change.id, static_cast<float>(change.normalized));
    NoteValue(change.id, change.normalized < 0.0 ? 0.0 : change.normalized > 1.0 ? 1.0 : change.normalized);
  }
  PassIncomingMidi(call);
  if (call.outputs64) {
    double** inputs = ChannelsOrSilence(call.inputs64, scratch_->silence64, scratch_->channels64, frames, 0);
    double** outputs = ChannelsOrSilence(call.outputs64, scratch_->discard64, scratch_->channels64, frames, 2);
    effect_->processDoubleReplacing(effect_, inputs, outputs, frames);
  } else {
    float** inputs = ChannelsOrSilence(call.inputs32, scratch_->silence32, scratch_->channels32, frames, 0);
    float** outputs = ChannelsOrSilence(call.outputs32, scratch_->discard32, scratch_->channels32, frames, 2);
    effect_->processReplacing(effect_, inputs, outputs, frames);
  }
  call_.store(nullptr, std::memory_order_release);
  processThread_.store(std::thread::id(), std::memory_order_release);
}

template <class Sample>
Sample** ControllerSeam::ChannelsOrSilence(Sample** host, std::vector<Sample>& silence, Sample** slots, int frames,
                                           int first) {
  // A block larger than announced grows the silence: the only allocation here, and only when
  // the host breaks its announcement (the controller does the same with its own buffers).
  if (static_cast<std::size_t>(frames) > silence.size()) silence.assign(static_cast<std::size_t>(frames), Sample());
  for (int c = 0; c < 2; ++c) slots[first + c] = host && host[c] ? host[c] : silence.data();
  return slots + first;
}

template <class Sample>
void ControllerSeam::PassAudio(Sample** inputs, Sample** outputs, int frames) {
  // As the controller's block passes it: channel by channel, a null input as silence.
  if (!outputs || frames <= 0) return;
  const std::size_t bytes = sizeof(Sample) * static_cast<std::size_t>(frames);
  for (int c = 0; c < 2; ++c) {
    Sample* out = outputs[c];
    const Sample* in = inputs ? inputs[c] : nullptr;
    if (!out) continue;
    if (!in) {
      std::memset(out, 0, bytes);
    } else if (in != out) {
      std::memcpy(out, in, bytes);
    }
  }
}

void ControllerSeam::PassIncomingMidi(const SeamProcessCall& call) {
  if (call.midiInCount <= 0 || !call.midiIn) return;
  Scratch& scratch = *scratch_;
  int count = 0;
  for (int i = 0; i < call.midiInCount && count < kMaxMidiIn; ++i) {
    const SeamMidiEvent& in = call.midiIn[i];
    VstMidiEvent& event = scratch.events[count];
    std::memset(&event, 0, sizeof event);
    event.type = kVstMidiType;
    event.byteSize = sizeof(VstMidiEvent);
    event.deltaFrames = in.frame;
    for (int b = 0; b < 3 && b < in.size; ++b) event.midiData[b] = static_cast<char>(in.bytes[b]);
    scratch.list.events[count] = reinterpret_cast<VstEvent*>(&event);
    ++count;
  }
  scratch.list.numEvents = count;
  scratch.list.reserved = 0;
  Dispatch(effProcessEvents, 0, 0, &scratch.list);
}

void ControllerSeam::TakeEvents(const void* vstEvents) {
  SeamProcessCall& call = *call_.load(std::memory_order_relaxed);
  const auto* list = static_cast<const VstEvents*>(vstEvents);
  for (int i = 0; i < list->numEvents; ++i) {
    const VstEvent* event = list->events[i];
    if (!event || event->type != kVstMidiType || call.midiOutCount >= call.midiOutCapacity || !call.midiOut) continue;
    const auto* midi = reinterpret_cast<const VstMidiEvent*>(event);
    SeamMidiEvent& out = call.midiOut[call.midiOutCount++];
    out.frame = midi->deltaFrames;
    for (int b = 0; b < 3; ++b) out.bytes[b] = static_cast<std::uint8_t>(midi->midiData[b]);
    out.size = (out.bytes[0] & 0xF0) == 0xC0 || (out.bytes[0] & 0xF0) == 0xD0 ? 2 : 3;
  }
}

void ControllerSeam::RequestProcessIfWaiting() {
  if (closing_.load()) return;
  QuenMarzelController* controller = ControllerOf(effect_);
  if (controller && (!controller->ControlChangeQueue().Empty() || !controller->HostCopyRing().Empty()))
    host_.RequestProcess();
}

// ---- Editor.

bool ControllerSeam::EditorSize(int* width, int* height) {
  // The rect is the editor's, rewritten under its lock by a grip drag on the editor's thread:
  // read it under the same lock.
  IEditorView* editor = ControllerOf(effect_)->GetEditor();
  if (!editor) return false;
  IEditorView::LockScope lock(editor);
  ERect* rect = nullptr;
  if (Dispatch(effEditGetRect, 0, 0, &rect) != 1 || !rect) return false;
  if (width) *width = rect->right - rect->left;
  if (height) *height = rect->bottom - rect->top;
  return true;
}

#if !defined(_WIN32)
namespace {
// The layer's record of a host loop, calling the binding's ISeamEditorLoop.
QmcScreenHostLoop LayerRecordOf(ISeamEditorLoop& loop) {
  QmcScreenHostLoop record = {};
  record.context = &loop;
  record.watchFd = [](void* context, int fd) -> BOOL { return static_cast<ISeamEditorLoop*>(context)->WatchFd(fd); };
  record.unwatchFd = [](void* context, int fd) { static_cast<ISeamEditorLoop*>(context)->UnwatchFd(fd); };
  record.startTimer = [](void* context, unsigned int periodMs) -> BOOL {
    return static_cast<ISeamEditorLoop*>(context)->StartTimer(static_cast<int>(periodMs));
  };
  record.stopTimer = [](void* context) { static_cast<ISeamEditorLoop*>(context)->StopTimer(); };
  return record;
}
}  // namespace
#endif

bool ControllerSeam::OpenEditor(void* parent, ISeamEditorLoop* loop) {
  if (editorOpen_ || !parent) return false;
#if !defined(_WIN32)
  if (loop) {
    const QmcScreenHostLoop record = LayerRecordOf(*loop);
    QmcLayerUseHostLoopForNextScreen(&record);
  }
#endif
  editorOpen_ = Dispatch(effEditOpen, 0, 0, parent) != 0;
#if !defined(_WIN32)
  QmcLayerUseHostLoopForNextScreen(nullptr);
#endif
  editorLoop_ = editorOpen_ ? loop : nullptr;
  return editorOpen_;
}

void ControllerSeam::RunEditorLoop(bool fromTimer) {
#if !defined(_WIN32)
  if (editorLoop_) QmcLayerRunHostLoop(editorLoop_, fromTimer ? TRUE : FALSE);
#else
  (void)fromTimer;
#endif
}

void ControllerSeam::CloseEditor() {
  if (!editorOpen_) return;
  Dispatch(effEditClose);
  editorOpen_ = false;
  editorLoop_ = nullptr;
}

// ---- The host sizes the editor.

IEditorResizeControl* ControllerSeam::EditorGrip() const {
  QuenMarzelController* controller = ControllerOf(effect_);
  return controller ? dynamic_cast<IEditorResizeControl*>(controller->GetEditorResize()) : nullptr;
}

bool ControllerSeam::NearestEditorSize(int width, int height, int* nearestWidth, int* nearestHeight) {
  IEditorResizeControl* grip = EditorGrip();
  IEditorView* editor = ControllerOf(effect_)->GetEditor();
  if (!grip || !editor) return false;
  IEditorView::LockScope lock(editor);
  grip->NearestWindowSize(width, height, nearestWidth, nearestHeight);
  return true;
}

bool ControllerSeam::SizeEditor(int width, int height) {
  IEditorResizeControl* grip = EditorGrip();
  IEditorView* editor = ControllerOf(effect_)->GetEditor();
  if (!editorOpen_ || !grip || !editor) return false;
  IEditorView::LockScope lock(editor);
  const bool followingTheGrip = askingHost_.load() == std::this_thread::get_id();
  int nearestWidth = 0, nearestHeight = 0;
  grip->NearestWindowSize(width, height, &nearestWidth, &nearestHeight);
  if (!followingTheGrip && (nearestWidth != grip->WindowWidth() || nearestHeight != grip->WindowHeight())) {
    sizingForHost_.store(std::this_thread::get_id());
    grip->ApplyWindowSizeFor(width, height);
    sizingForHost_.store(std::thread::id());
  }
  return grip->WindowWidth() == width && grip->WindowHeight() == height;
}

bool ControllerSeam::EditorAspectRatio(int* width, int* height) {
  IEditorResizeControl* grip = EditorGrip();
  IEditorView* editor = ControllerOf(effect_)->GetEditor();
  if (!grip || !editor) return false;
  IEditorView::LockScope lock(editor);
  double designWidth = 0.0, designHeight = 0.0;
  if (!grip->KeepsAspectRatio(&designWidth, &designHeight)) return false;
  if (width) *width = static_cast<int>(std::lround(designWidth));
  if (height) *height = static_cast<int>(std::lround(designHeight));
  return true;
}

// [editor thread] The editor took this size: the host's window follows, unless the host
// itself asked for it.
bool ControllerSeam::AskHostToFollow(int width, int height) {
  if (sizingForHost_.load() == std::this_thread::get_id()) return true;
  askingHost_.store(std::this_thread::get_id());
  const bool followed = host_.ResizeView(width, height);
  askingHost_.store(std::thread::id());
  return followed;
}

// ---- The binding's host callback.

VstIntPtr ControllerSeam::Dispatch(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt) const {
  return effect_ ? effect_->dispatcher(effect_, opcode, index, value, ptr, opt) : 0;
}

VstIntPtr ControllerSeam::Answer(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt) {
  switch (opcode) {
    case audioMasterVersion:
      return kVstVersion;
    case audioMasterAutomate:
      NoteValue(index, opt);
      if (InsideProcessOnThisThread()) {
        SeamProcessCall& call = *call_.load(std::memory_order_relaxed);
        if (call.paramOut && call.paramOutCount < call.paramOutCapacity)
          call.paramOut[call.paramOutCount++] = SeamParamChange{index, 0, opt};
      } else if (!closing_.load()) {
        host_.PerformEdit(index, opt);
        RequestProcessIfWaiting();
      }
      return 1;
    case audioMasterBeginEdit:
      if (!InsideProcessOnThisThread() && !closing_.load()) host_.BeginEdit(index);
      return 1;
    case audioMasterEndEdit:
      if (!InsideProcessOnThisThread() && !closing_.load()) host_.EndEdit(index);
      return 1;
    case audioMasterWantMidi:
      return 1;
    case audioMasterCanDo:
      // These formats carry MIDI only inside process: the controller keeps what waits for the
      // next call rather than handing it over outside one when audio stops.
      return ptr && std::strcmp(static_cast<const char*>(ptr), VstCanDo::kCanDoMidiOnlyInProcess) == 0 ? 1 : 0;
    case audioMasterProcessEvents:
      if (ptr && InsideProcessOnThisThread()) {
        TakeEvents(ptr);
        return 1;
      }
      RequestProcessIfWaiting();
      return 0;  // refused: the controller keeps its messages owed for the next process call
    case audioMasterSizeWindow:
      return AskHostToFollow(index, static_cast<int>(value)) ? 1 : 0;
    case audioMasterUpdateDisplay:
      if (InsideProcessOnThisThread()) return 1;
      ReadAllValues();
      if (!closing_.load()) host_.RescanValues();
      return 1;
    case audioMasterGetProductString:
      if (!ptr) return 0;
      CopyText(static_cast<char*>(ptr), host_.HostName().c_str(), kHostProductBytes);
      return 1;
    default:
      return 0;
  }
}
