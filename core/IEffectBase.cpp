/*
 * Builds the plug-in object from its settings, gives the extension points their default behaviour
 * and keeps parameter records, channel pointers and editor in step. The constructor sizes the
 * channel arrays for the widest layout; connecting channels and changing the block size then
 * decide which pointers lead to scratch buffers. An edit goes to the record, then the hook, then
 * the host, while attaching or refreshing an editor pushes record values to the controls. Both
 * paths that report parameter values to the host do so after leaving their own lock scope.
 */
#include "core/IEffectBase.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <utility>

#include "core/DrawContextHolder.h"
#include "core/IEditorResize.h"
#include "core/IEditorView.h"
#include "core/TextCopy.h"
#include "core/Trace.h"

IEffectBase::IEffectBase(const IEffectSettings& settings)
    : uniqueId_(settings.uniqueId),
      makerId_(settings.makerId),
      version_(settings.version),
      stateAsChunk_(settings.stateAsChunk),
      instrument_(settings.instrument),
      midi_(settings.midi),
      firstRunCount_(settings.hostParamCount > 0 ? settings.hostParamCount : 0) {
  params_.resize(static_cast<std::size_t>(firstRunCount_));
  CopyText(effectName_, settings.effectName);
  CopyText(hostEffectName_, settings.hostEffectName[0] != '\0' ? settings.hostEffectName : settings.effectName);
  CopyText(productName_, settings.productName);
  CopyText(makerName_, settings.makerName);
  for (int i = 0; i < settings.presetCount; ++i) presets_.push_back(std::make_unique<IPresetRecord>());

  // Layouts are "in-out" tokens separated by spaces; a token that is no number pair reads (0, 0).
  int maxInputs = 0;
  int maxOutputs = 0;
  const char* token = settings.channelIO ? settings.channelIO : "";
  // The two maxima are taken independently: "1-2 2-1" gives 2 inputs and 2 outputs, although no
  // single layout has both. LegalIO still checks whole pairs.
  while (token) {
    IChannelConfig config;
    std::sscanf(token, "%d-%d", &config.inputs, &config.outputs);
    channelConfigs_.push_back(config);
    if (config.inputs > maxInputs) maxInputs = config.inputs;
    if (config.outputs > maxOutputs) maxOutputs = config.outputs;
    token = std::strchr(token, ' ');
    if (token) ++token;
  }

  // The pointer arrays get their final size before any slot is taken, because each channel keeps
  // the address of its entry. Resizing them later would leave those addresses dangling.
  inputPointers_.assign(static_cast<std::size_t>(maxInputs), nullptr);
  outputPointers_.assign(static_cast<std::size_t>(maxOutputs), nullptr);
  for (int i = 0; i < maxInputs; ++i) {
    inputs_.push_back(std::make_unique<IInputChannel>());
    inputs_.back()->slot = &inputPointers_[static_cast<std::size_t>(i)];
  }
  for (int i = 0; i < maxOutputs; ++i) {
    outputs_.push_back(std::make_unique<IOutputChannel>());
    outputs_.back()->slot = &outputPointers_[static_cast<std::size_t>(i)];
  }
  QMC_TRACE("IEffectBase::IEffectBase", "%s:%s", effectName_, __DATE__);
}

IEffectBase::~IEffectBase() {
  editor_.reset();  // deletes its controls, the resize grip among them; before the holder
  // The grip belonged to the editor just deleted, so this pointer is only cleared, not freed.
  editorResize_ = nullptr;
  presets_.clear();
  inputs_.clear();
  outputs_.clear();
  channelConfigs_.clear();
  drawContextHolder_.reset();
}

// The base versions of these three hooks only enter and leave the lock, which is harmless when the
// caller already holds it, as the lock is recursive.
void IEffectBase::OnAudioSettingsChanged() { ScopedLock lock(this); }

void IEffectBase::OnParameterChanged(int, IParamChangeSource) { ScopedLock lock(this); }

void IEffectBase::OnProcessingStateChanged(bool) { ScopedLock lock(this); }

void IEffectBase::ProcessAudio(double** inputs, double** outputs, int frames) {
  if (!outputs || frames <= 0) return;
  const int inputCount = inputs ? NumInputs() : 0;
  for (int j = 0; j < NumOutputs(); ++j) {
    double* out = outputs[j];
    if (!out) continue;
    const double* in = j < inputCount ? inputs[j] : nullptr;
    if (in) {
      // Input and output may be the same buffer, which needs no copy, or may overlap, which
      // memmove allows.
      if (in != out) std::memmove(out, in, sizeof(double) * static_cast<std::size_t>(frames));
    } else {
      std::memset(out, 0, sizeof(double) * static_cast<std::size_t>(frames));
    }
  }
}

// The message goes through the virtual SendMidiToHost, whose base version sends nothing and
// returns false.
void IEffectBase::HandleIncomingMidi(const IMidiMessage& message) { SendMidiToHost(message); }

void IEffectBase::HandleIncomingSysEx(const ISysExMessage&) {}

bool IEffectBase::GetMidiKeyName(int, char* text) {
  if (text) text[0] = '\0';
  return false;
}

bool IEffectBase::WriteState(IStateChunk& chunk) { return SerializeParams(chunk); }

int IEffectBase::ReadState(const IStateChunk& chunk, int position) { return UnserializeParams(chunk, position); }

// Reads one double per record from position on, so the caller must have moved past any header. A
// chunk that ends early counts as different.
bool IEffectBase::StateEquals(const IStateChunk& stored, int position) {
  for (IEffectParam& param : params_) {
    double value = 0.0;
    position = stored.GetDouble(&value, position);
    if (position < 0) return false;
    // Both sides are narrowed to float first, so digits beyond single precision do not count. The
    // tolerance is absolute: 0.5 and 0.500001 match, but near 440 neighbouring floats are about
    // 3e-5 apart, so there the two must round to the same float.
    if (std::fabs(static_cast<float>(param.Value()) - static_cast<float>(value)) >= 1e-5f) return false;
  }
  return true;
}

// The lock covers only the value and the queued CC message; the host is told after it is let
// go, so a host that blocks in audioMasterAutomate never holds up the audio thread.
void IEffectBase::ChangeParameterFromEditor(int index, double normalized) {
  {
    ScopedLock lock(this);
    IEffectParam* param = GetParam(index);
    if (!param) return;
    // The value is stored before the hook runs, so an override that reads the record sees the new
    // one.
    param->SetFromNormalized(normalized);
    OnParameterChanged(index, kChangeFromEditor);
  }
  NotifyHostOfParameter(index, normalized);
  SendWaitingMidiIfIdle();
}

void IEffectBase::GetHostTimeSignature(int* numerator, int* denominator) {
  if (numerator) *numerator = 0;
  if (denominator) *denominator = 0;
}

void IEffectBase::AttachEditor(IEditorView* editor) {
  if (!editor) return;
  ScopedLock lock(this);
  // The back buffer must exist before the grip attaches and before the holder binds to it.
  editor->CreateBackBuffer();
  if (editorResize_) editorResize_->AttachToEditor();
  for (int i = 0; i < NumParams(); ++i) editor->ShowParameterValue(i, params_[static_cast<std::size_t>(i)].NormalizedValue(), true);
  if (drawContextHolder_) drawContextHolder_->BindToBackBuffer(editor);
}

void IEffectBase::AnnounceAllParameters() {
  std::vector<double> normalized;
  {
    ScopedLock lock(this);
    RefreshEditorControls();
    // The values are copied under the lock and reported after it is released. Only the first
    // firstRunCount_ records go to the host; the editor refresh above covers every record.
    for (int i = 0; i < firstRunCount_ && i < NumParams(); ++i) normalized.push_back(params_[static_cast<std::size_t>(i)].NormalizedValue());
  }
  for (std::size_t i = 0; i < normalized.size(); ++i) NotifyHostOfParameter(static_cast<int>(i), normalized[i]);
  RefreshHostDisplay();
}

void IEffectBase::RefreshEditorControls() {
  if (!editor_) return;
  for (int i = 0; i < NumParams(); ++i) editor_->ShowParameterValue(i, params_[static_cast<std::size_t>(i)].Value(), false);
}

void IEffectBase::SetMaxBlockSize(int frames) {
  if (frames < 0) frames = 0;
  if (frames == blockSize_) return;
  // Assigning can move a buffer's storage, so each disconnected channel is pointed at it again.
  // Connected channels are resized too, ready for a later disconnect, but their pointers stay as
  // they are. A size of 0 makes the disconnected pointers null.
  for (auto& channel : inputs_) {
    channel->scratch.assign(static_cast<std::size_t>(frames), 0.0);
    if (!channel->connected) PointAtScratch(*channel);
  }
  for (auto& channel : outputs_) {
    channel->scratch.assign(static_cast<std::size_t>(frames), 0.0);
    if (!channel->connected) PointAtScratch(*channel);
  }
  blockSize_ = frames;
}

void IEffectBase::PointAtScratch(IInputChannel& channel) {
  *channel.slot = channel.scratch.empty() ? nullptr : channel.scratch.data();
}

void IEffectBase::PointAtScratch(IOutputChannel& channel) {
  *channel.slot = channel.scratch.empty() ? nullptr : channel.scratch.data();
}

IEffectParam* IEffectBase::GetParam(int index) {
  if (index < 0 || index >= NumParams()) return nullptr;
  return &params_[static_cast<std::size_t>(index)];
}

// Growing the vector can move the records, so pointers from an earlier GetParam must not be used
// afterwards. firstRunCount_ stays unchanged, so AnnounceAllParameters does not report the new
// record to the host.
int IEffectBase::AppendParam() {
  params_.emplace_back();
  return NumParams() - 1;
}

// No value is changed here: each record keeps what it holds, and only the hook runs for it.
void IEffectBase::ResetAllParameters() {
  ScopedLock lock(this);
  for (int i = 0; i < NumParams(); ++i) OnParameterChanged(i, kChangeFromRestore);
}

bool IEffectBase::LegalIO(int inputs, int outputs) const {
  bool legal = false;
  for (const IChannelConfig& config : channelConfigs_) {
    // With layouts "1-1 2-2", (2, -1) is legal because a negative count matches anything, while
    // (1, 2) is not, as both counts must fit the same layout.
    if ((inputs < 0 || inputs == config.inputs) && (outputs < 0 || outputs == config.outputs)) {
      legal = true;
      break;
    }
  }
  QMC_TRACE("IEffectBase::LegalIO", "%d:%d:%s", inputs, outputs, legal ? "legal" : "illegal");
  return legal;
}

void IEffectBase::ConnectInputs(int first, int count, bool connected) {
  if (first < 0) first = 0;
  // The sum is formed in 64 bits so that a large count cannot overflow before it is cut to the
  // number of channels. A zero or negative count touches nothing.
  const long long end = std::min<long long>(static_cast<long long>(first) + count, NumInputs());
  for (long long i = first; i < end; ++i) {
    IInputChannel& channel = *inputs_[static_cast<std::size_t>(i)];
    channel.connected = connected;
    // Disconnecting takes effect at once through the scratch pointer; connecting only sets the
    // flag and leaves the pointer alone.
    if (!connected) PointAtScratch(channel);
  }
}

void IEffectBase::ConnectOutputs(int first, int count, bool connected) {
  if (first < 0) first = 0;
  const long long end = std::min<long long>(static_cast<long long>(first) + count, NumOutputs());
  for (long long i = first; i < end; ++i) {
    IOutputChannel& channel = *outputs_[static_cast<std::size_t>(i)];
    channel.connected = connected;
    if (!connected) PointAtScratch(channel);
  }
}

std::int32_t IEffectBase::DecimalVersion() const {
  // The minor and patch numbers take one byte each and the major number the upper 16 bits:
  // 0x00010203 gives 1 * 10000 + 2 * 100 + 3 = 10203.
  return (version_ >> 16 & 0xffff) * 10000 + (version_ >> 8 & 0xff) * 100 + (version_ & 0xff);
}

void IEffectBase::SetEditor(std::unique_ptr<IEditorView> editor, std::unique_ptr<DrawContextHolder> holder) {
  // The old editor goes first, while the holder it was used with still exists, in the same order
  // as in the destructor.
  editor_ = std::move(editor);
  drawContextHolder_ = std::move(holder);
}
