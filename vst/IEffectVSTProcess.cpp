// Audio and parameter callbacks, MIDI both ways, and the host queries and notifications.
#include <cmath>
#include <cstring>
#include <limits>

#include "core/DrawContextHolder.h"
#include "core/IEditorView.h"
#include "core/SampleConvert.h"
#include "core/TextCopy.h"
#include "vst/IEffectVST.h"

// ---- Callbacks of the effect record. [host threads; each is counted as in flight so that
// effClose waits for it; the process callbacks hold the audio lock, the others the plug-in lock]

void VSTCALLBACK IEffectVST::ProcessProc(AEffect* effect, float** inputs, float** outputs, VstInt32 frames) {
  CallGate gate(effect);
  if (!gate.Plugin()) return;
  gate.Plugin()->ProcessSingle(inputs, outputs, frames, true);
  // ProcessSingle has returned, so its audio lock is gone by now; parameter values put aside
  // during the block can be applied without the two locks being held together here.
  gate.Plugin()->AfterLocksReleased();
}

void VSTCALLBACK IEffectVST::ProcessReplacingProc(AEffect* effect, float** inputs, float** outputs,
                                                  VstInt32 frames) {
  CallGate gate(effect);
  if (!gate.Plugin()) return;
  gate.Plugin()->ProcessSingle(inputs, outputs, frames, false);
  gate.Plugin()->AfterLocksReleased();
}

void VSTCALLBACK IEffectVST::ProcessDoubleReplacingProc(AEffect* effect, double** inputs, double** outputs,
                                                        VstInt32 frames) {
  CallGate gate(effect);
  if (!gate.Plugin()) return;
  gate.Plugin()->ProcessDouble(inputs, outputs, frames);
  gate.Plugin()->AfterLocksReleased();
}

// A value set from inside a process call on the same thread ends after SetParameterFromHost:
// waiting MIDI and deferred values are then left to the outer callback, which still holds the
// audio lock.
void VSTCALLBACK IEffectVST::SetParameterProc(AEffect* effect, VstInt32 index, float value) {
  CallGate gate(effect);
  if (!gate.Plugin()) return;
  gate.Plugin()->SetParameterFromHost(index, value);
  if (gate.Plugin()->ThisThreadHoldsAudioLock()) return;  // the call that holds it finishes the work
  gate.Plugin()->SendWaitingMidiIfIdle();  // after the lock: the host call is made unlocked
  gate.Plugin()->AfterLocksReleased();
}

float VSTCALLBACK IEffectVST::GetParameterProc(AEffect* effect, VstInt32 index) {
  CallGate gate(effect);
  return gate.Plugin() ? gate.Plugin()->GetParameter(index) : 0.0f;
}

// ---- Parameters.

void IEffectVST::SetParameter(int index, float value) {
  if (std::isnan(value)) return;  // no value at all: changes nothing, not even a deferred one
  ScopedLock lock(this);
  // An older value still waiting in this parameter's slot would otherwise be applied later and
  // overwrite this newer one.
  ForgetDeferredValue(index);
  ApplyHostValue(index, value);
}

// Shared end of both paths: SetParameter comes here directly, ApplyDeferredParameters with a value
// it has already taken out of its slot. Both hold the plug-in lock already, so taking it again
// relies on the lock being re-entrant.
void IEffectVST::ApplyHostValue(int index, float value) {
  ScopedLock lock(this);
  IEffectParam* param = GetParam(index);
  if (!param) return;
  // NaN is no value at all: ignored, nothing sent. Anything else counts within 0..1.
  if (std::isnan(value)) return;
  // Clamps before anything else sees the value: 1.7 becomes 1.0 and -0.2 becomes 0.0, for the
  // editor and the parameter alike.
  const double normalized = value < 0.0f ? 0.0 : value > 1.0f ? 1.0 : value;
  if (GetEditor()) GetEditor()->ShowParameterValue(index, normalized, true);
  param->SetFromNormalized(normalized);
  OnParameterChanged(index, kChangeFromHost);
}

// A thread that holds the audio lock must not wait for the plug-in lock, so it only tries it. If
// another thread has it, the value goes into the parameter's slot, where a later value for the
// same index replaces it.
void IEffectVST::SetParameterFromHost(int index, float value) {
  if (!ThisThreadHoldsAudioLock()) {
    SetParameter(index, value);
    return;
  }
  if (TryEnterLock()) {  // this thread's own (re-entrant) or a free lock
    SetParameter(index, value);
    LeaveLock();
    return;
  }
  // NaN marks an empty slot, so it can't be stored as a value; an index without a slot or a
  // parameter is dropped.
  if (index < 0 || index >= kMaxDeferredParams || index >= NumParams() || std::isnan(value)) return;
  // The value is stored before the flag is raised. A thread that reads the flag as true with
  // acquire order therefore also finds the value.
  deferredValues_[index].store(value, std::memory_order_release);
  anyDeferred_.store(true, std::memory_order_release);
}

void IEffectVST::ApplyDeferredParameters() {
  if (!anyDeferred_.load(std::memory_order_acquire)) return;
  // The audio thread ends its calls here too, and it never waits for the plug-in lock: a busy
  // lock leaves the values for the next call.
  if (!TryEnterLock()) return;
  // The flag is lowered before the slots are read. If slot 3 is written while the loop is at 10,
  // the flag goes up again and the next call picks the value up; lowering it after the loop would
  // strand that value.
  anyDeferred_.store(false, std::memory_order_release);
  for (int index = 0; index < kMaxDeferredParams; ++index) {
    // The exchange reads and empties the slot in one step, so a value stored at the same moment is
    // either taken now or stays for the next pass.
    const float value = deferredValues_[index].exchange(std::numeric_limits<float>::quiet_NaN(), std::memory_order_acq_rel);
    if (!std::isnan(value)) ApplyHostValue(index, value);
  }
  LeaveLock();
}

void IEffectVST::AfterLocksReleased() { ApplyDeferredParameters(); }

// A negative index empties all slots; an index at or above kMaxDeferredParams has no slot and
// changes nothing.
void IEffectVST::ForgetDeferredValue(int index) {
  const float none = std::numeric_limits<float>::quiet_NaN();
  if (index >= 0 && index < kMaxDeferredParams) {
    deferredValues_[index].store(none, std::memory_order_release);
  } else if (index < 0) {
    for (auto& value : deferredValues_) value.store(none, std::memory_order_release);
  }
}

void IEffectVST::ChangeParameterFromEditor(int index, double normalized) {
  {
    // The editor's change is the newer one, so a waiting host value must not undo it. The lock
    // covers just this step and is released before the base class goes on.
    ScopedLock lock(this);
    ForgetDeferredValue(index);
  }
  IEffectBase::ChangeParameterFromEditor(index, normalized);
}

// Reads the parameter itself, so a value still waiting in a deferred slot does not show here yet.
// An unknown index gives 0.
float IEffectVST::GetParameter(int index) {
  ScopedLock lock(this);
  IEffectParam* param = GetParam(index);
  return param ? static_cast<float>(param->NormalizedValue()) : 0.0f;
}

// ---- Audio.

void IEffectVST::ProcessSingle(float** inputs, float** outputs, int frames, bool accumulate) {
  ScopedAudioLock lock(this);
  if (DoesMidi()) CallHost(audioMasterWantMidi);
  OnBlockBoundary();
  // This runs before the empty-block return: with 0 frames, through events still leave at frame 0,
  // while paced control changes wait because no frame is free for them.
  SendBlockMidi(frames > 0 ? frames : 0);
  if (frames <= 0) return;
  // A host that breaks its announced block size gets larger buffers, never a write past them.
  if (frames > BlockSize()) {
    SetMaxBlockSize(frames);
    // Refreshes the copy of the block size that SendMidiNow clamps its offsets against.
    KeepAudioSettingsForHandOver();
  }
  // The direct float path hands over the host's arrays as they are, which fits only when no
  // channel is skipped. It can't add to the output, and when ProcessAudioSingle returns false the
  // conversion through double below does the work.
  if (!accumulate && inputs && outputs && AllChannelsConnected() && ProcessAudioSingle(inputs, outputs, frames)) return;

  // The host's arrays list connected channels only, so they need their own counter: with channels
  // 0 and 2 connected and 1 not, channel 2 reads inputs[1].
  int hostChannel = 0;
  for (auto& channel : inputs_) {
    if (!channel->connected) continue;
    const float* source = inputs ? inputs[hostChannel++] : nullptr;
    double* scratch = channel->scratch.data();
    if (source) {
      FloatToDouble(source, scratch, frames);
    } else {
      std::memset(scratch, 0, sizeof(double) * static_cast<std::size_t>(frames));
    }
    *channel->slot = scratch;
  }
  hostChannel = 0;
  for (auto& channel : outputs_) {
    if (!channel->connected) continue;
    *channel->slot = channel->scratch.data();
    // The host's buffer is only remembered here and written after ProcessAudio. All inputs have
    // been copied by then, so a host may pass the same buffer as input and output.
    channel->hostOutput = outputs ? outputs[hostChannel++] : nullptr;
  }

  ProcessAudio(inputPointers_.empty() ? nullptr : inputPointers_.data(),
               outputPointers_.empty() ? nullptr : outputPointers_.data(), frames);

  for (auto& channel : outputs_) {
    if (!channel->connected || !channel->hostOutput) continue;
    // Read back from the slot, not from scratch, so a pointer that ProcessAudio put there is
    // followed; a null one leaves the host's buffer untouched.
    const double* source = *channel->slot;
    float* destination = channel->hostOutput;
    if (!source) continue;
    if (accumulate) {
      AddDoubleToFloat(source, destination, frames);
    } else {
      DoubleToFloat(source, destination, frames);
    }
  }
}

bool IEffectVST::AllChannelsConnected() const {
  for (const auto& channel : inputs_)
    if (!channel->connected) return false;
  for (const auto& channel : outputs_)
    if (!channel->connected) return false;
  return true;
}

// Unlike ProcessSingle, this puts the host's own buffers straight into the slots: nothing is
// converted or copied, and ProcessAudio works on the host's memory.
void IEffectVST::ProcessDouble(double** inputs, double** outputs, int frames) {
  ScopedAudioLock lock(this);
  if (DoesMidi()) CallHost(audioMasterWantMidi);
  OnBlockBoundary();
  SendBlockMidi(frames > 0 ? frames : 0);
  if (frames <= 0) return;
  int hostChannel = 0;
  for (auto& channel : inputs_) {
    if (channel->connected) *channel->slot = inputs ? inputs[hostChannel++] : nullptr;
  }
  hostChannel = 0;
  for (auto& channel : outputs_) {
    if (channel->connected) *channel->slot = outputs ? outputs[hostChannel++] : nullptr;
  }
  ProcessAudio(inputPointers_.empty() ? nullptr : inputPointers_.data(),
               outputPointers_.empty() ? nullptr : outputPointers_.data(), frames);
}

// ---- MIDI.

void IEffectVST::ProcessEvents(const VstEvents* events) {
  for (VstInt32 i = 0; i < events->numEvents; ++i) {
    const VstEvent* event = EventEntries(events)[i];
    if (!event) continue;
    if (event->type == kVstMidiType) {
      const VstMidiEvent* midi = reinterpret_cast<const VstMidiEvent*>(event);
      IMidiMessage message;
      message.offset = midi->deltaFrames;
      // midiData is plain char, which may be signed: a note-on status 0x90 can arrive as -112, and
      // the cast makes it 144 again.
      message.status = static_cast<std::uint8_t>(midi->midiData[0]);
      message.data1 = static_cast<std::uint8_t>(midi->midiData[1]);
      message.data2 = static_cast<std::uint8_t>(midi->midiData[2]);
      HandleIncomingMidi(message);
    } else if (event->type == kVstSysExType) {
      const VstMidiSysexEvent* sysex = reinterpret_cast<const VstMidiSysexEvent*>(event);
      ISysExMessage message;
      message.offset = sysex->deltaFrames;
      message.size = sysex->dumpBytes;
      // The message points into the host's buffer; no bytes are copied here.
      message.data = reinterpret_cast<const std::uint8_t*>(sysex->sysexDump);
      HandleIncomingSysEx(message);
    }
  }
  // Without process calls there is no block to wait for.
  if (!AudioIsRunning()) OnBlockBoundary();
}

// Goes to the host at once, without the block queue. The event and list live on the stack, so they
// are valid only during the call; true means the host answered 1.
bool IEffectVST::SendSysExToHost(const ISysExMessage& message) {
  VstMidiSysexEvent event;
  std::memset(&event, 0, sizeof(event));
  event.type = kVstSysExType;
  // In a 64-bit build sizeof(event) would give 48 instead.
  event.byteSize = 32;  // the size every host expects for an event, on 32 and 64 bits alike
  event.deltaFrames = message.offset;
  event.dumpBytes = message.size;
  event.sysexDump = const_cast<char*>(reinterpret_cast<const char*>(message.data));
  VstEvents list;
  std::memset(&list, 0, sizeof(list));
  list.numEvents = 1;
  list.events[0] = reinterpret_cast<VstEvent*>(&event);
  return CallHost(audioMasterProcessEvents, 0, 0, &list) == 1;
}

// ---- Notifications to the host.

void IEffectVST::BeginParameterEdit(int index) { CallHost(audioMasterBeginEdit, index); }

void IEffectVST::NotifyHostOfParameter(int index, double normalized) {
  CallHost(audioMasterAutomate, index, 0, nullptr, static_cast<float>(normalized));
}

void IEffectVST::EndParameterEdit(int index) { CallHost(audioMasterEndEdit, index); }

void IEffectVST::RefreshHostDisplay() { CallHost(audioMasterUpdateDisplay); }

// Any other answer, 0 included, counts as not offline.
bool IEffectVST::IsOfflineRender() {
  return CallHost(audioMasterGetCurrentProcessLevel) == kVstProcessLevelOffline;
}

void IEffectVST::ResizeEditorWindow(int width, int height) {
  IEditorView* editor = GetEditor();
  if (!editor) return;
  editRect_.top = 0;
  editRect_.left = 0;
  editRect_.bottom = static_cast<std::int16_t>(height);
  editRect_.right = static_cast<std::int16_t>(width);
  OnEditorResized();
  DrawContextHolder* holder = GetDrawContextHolder();
  // A live drawing surface still has the old size, so it is released and bound anew; a holder
  // without one is left alone.
  if (holder && holder->HasSurfaceAndContext()) {
    holder->ReleaseContextAndSurface();
    holder->BindToBackBuffer(editor);
  }
  // The host is asked last, when editRect_ and the drawing surface already match the new size.
  CallHost(audioMasterSizeWindow, width, height);
}

// ---- Transport and time.

const VstTimeInfo* IEffectVST::AskHostTime(VstInt32 flags) {
  // The flags only request fields. The host's reply may be null, and its own flags tell which
  // fields are valid, so callers test both.
  return reinterpret_cast<const VstTimeInfo*>(CallHost(audioMasterGetTime, 0, flags));
}

std::int64_t IEffectVST::GetTransportSample() {
  const VstTimeInfo* info = AskHostTime(0);
  // The negated comparison also rejects NaN. The upper limit stays below the largest 64-bit
  // integer, about 9.22e18, so the cast can't overflow.
  if (!info || !(info->samplePos >= 0.0) || info->samplePos > 9.0e18) return 0;
  // Rounds to the nearest sample: 99.7 becomes 100.
  return static_cast<std::int64_t>(info->samplePos + 0.5);
}

// Returns 0 when the tempo is unknown, so callers must not divide by the result unchecked.
double IEffectVST::GetHostTempo() {
  if (!host_) return 0.0;
  const VstTimeInfo* info = AskHostTime(kVstTempoValid);
  if (info && (info->flags & kVstTempoValid) && info->tempo >= 0.0) return info->tempo;
  return 0.0;
}

void IEffectVST::GetHostTimeSignature(int* numerator, int* denominator) {
  // Cleared first, so a caller reads 0/0 when the host has no valid signature; either pointer may
  // be null.
  if (numerator) *numerator = 0;
  if (denominator) *denominator = 0;
  const VstTimeInfo* info = AskHostTime(kVstTimeSigValid);
  if (info && (info->flags & kVstTimeSigValid) && info->timeSigNumerator >= 0 && info->timeSigDenominator >= 0) {
    if (numerator) *numerator = info->timeSigNumerator;
    if (denominator) *denominator = info->timeSigDenominator;
  }
}

void IEffectVST::GetHostTime(IHostTime* time) {
  constexpr VstInt32 kAsked = kVstPpqPosValid | kVstTempoValid | kVstBarsValid | kVstCyclePosValid | kVstTimeSigValid;
  const VstTimeInfo* info = AskHostTime(kAsked);
  // If the host marks none of the five requested fields valid, the caller's record stays as it
  // was, position and transport state included. Past this point each field is replaced only when
  // its own flag is set, and the rest keep their earlier values.
  if (!time || !info || !(info->flags & kAsked)) return;
  time->samplePosition = info->samplePos;
  if ((info->flags & kVstPpqPosValid) && info->ppqPos >= 0.0) time->quarterNotePosition = info->ppqPos;
  if ((info->flags & kVstTempoValid) && info->tempo > 0.0) time->tempo = info->tempo;
  if ((info->flags & kVstBarsValid) && info->barStartPos >= 0.0) time->lastBarStart = info->barStartPos;
  // Start and end are taken as a pair, so a new start is never combined with an old end.
  if ((info->flags & kVstCyclePosValid) && info->cycleStartPos >= 0.0 && info->cycleEndPos >= 0.0) {
    time->loopStart = info->cycleStartPos;
    time->loopEnd = info->cycleEndPos;
  }
  // Zero is refused here, though GetHostTimeSignature lets it through: there 0 already means
  // unknown, here the earlier signature is kept.
  if ((info->flags & kVstTimeSigValid) && info->timeSigNumerator > 0 && info->timeSigDenominator > 0) {
    time->numerator = info->timeSigNumerator;
    time->denominator = info->timeSigDenominator;
  }
  time->transportRunning = (info->flags & kVstTransportPlaying) != 0;
  time->loopEnabled = (info->flags & kVstTransportCycleActive) != 0;
}
