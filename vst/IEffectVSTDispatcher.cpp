// The dispatcher: every host request that is neither audio nor a parameter value.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "core/IEditorResize.h"
#include "core/IEditorView.h"
#include "core/TextCopy.h"
#include "core/Trace.h"
#include "vst/IEffectVST.h"

CallGate::CallGate(AEffect* effect) {
  // A record with no object is none this plug-in made live (a host's copy, or a record it
  // cleared itself): nothing around it is ours to count in.
  if (!effect || !effect->object) return;
  CallGateBlock* block = CallGateBlock::FromEffect(effect);
  // Counted in first, then the flag: effClose sets the flag, then waits for the count, so
  // one of the two always sees the other.
  block->users.fetch_add(1);
  if (callGatePauseHook) callGatePauseHook(*block);
  if (block->closing.load()) {
    block->Release();
    return;
  }
  block_ = block;
  plugin_ = block->plugin.load(std::memory_order_acquire);
}

CallGate::~CallGate() {
  if (block_) block_->Release();
}

// [any host thread] Everything but effClose runs under the plug-in lock. effClose first turns
// new calls away, then waits until every call already inside (running, or waiting for the
// lock) has left, and only then destroys the instance.
VstIntPtr VSTCALLBACK IEffectVST::DispatcherProc(AEffect* effect, VstInt32 opcode, VstInt32 index,
                                                 VstIntPtr value, void* ptr, float opt) {
  if (opcode == effClose) {
    if (!effect || !effect->object) return 0;
    CallGateBlock* block = CallGateBlock::FromEffect(effect);
    if (block->closing.exchange(true)) return 0;
    while (block->users.load() > 1) std::this_thread::yield();
    IEffectVST* plugin = block->plugin.load(std::memory_order_acquire);
    if (!plugin) return 0;
    plugin->EnterLock();
    plugin->LeaveLock();
    plugin->Close();
    delete plugin;  // hands the instance's use of the block back; the last user frees it
    return 0;
  }
  CallGate gate(effect);
  IEffectVST* plugin = gate.Plugin();
  if (!plugin) return 0;
  if (opcode == effEditOpen || opcode == effEditClose || opcode == effEditGetRect) {
    // Window work (creation, a stored scale read from its file, the host's size call) holds
    // the editor's lock only, so audio never waits for it.
    return plugin->DispatchEditor(opcode, ptr);
  }
  VstIntPtr result;
  if (opcode == effProcessEvents) {
    // Incoming events come on the audio thread: they hold the audio lock only.
    ScopedAudioLock audio(plugin);
    result = plugin->Dispatch(opcode, index, value, ptr, opt);
  } else {
    ScopedLock lock(plugin);
    if (ChangesWhatAudioReads(opcode)) {
      ScopedAudioLock audio(plugin);
      result = plugin->Dispatch(opcode, index, value, ptr, opt);
    } else {
      result = plugin->Dispatch(opcode, index, value, ptr, opt);
    }
  }
  if (plugin->ThisThreadHoldsAudioLock()) return result;  // the call that holds it finishes the work
  plugin->SendWaitingMidiIfIdle();
  plugin->AfterLocksReleased();
  return result;
}

bool IEffectVST::ChangesWhatAudioReads(VstInt32 opcode) {
  switch (opcode) {
    case effOpen:
    case effSetSampleRate:
    case effSetBlockSize:
    case effMainsChanged:
    case effSetSpeakerArrangement:
      return true;
    default:
      return false;
  }
}

VstIntPtr IEffectVST::Dispatch(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt) {
  IEffectParam* param = GetParam(index);  // null when the index is out of range
  char* text = static_cast<char*>(ptr);
  switch (opcode) {
    case effOpen:
      PrepareForHost();
      ResetAllParameters();
      return 0;
    case effSetProgram:
      ModifyCurrentPreset(nullptr);
      if (value >= 0 && value <= 0x7fffffff) SelectPreset(static_cast<int>(value));
      return 0;
    case effGetProgram:
      return CurrentPreset();
    case effSetProgramName:
      if (text) {
        ModifyCurrentPreset(text);
        OnPresetListChanged();
      }
      return 0;
    case effGetProgramName:
      CopyText(text, PresetNameAt(CurrentPreset()), kProgramNameSize);
      return 0;
    case effGetParamLabel:
      if (param) CopyText(text, param->UnitTextForHost(), kParamShortTextSize);
      return 0;
    case effGetParamDisplay:
      if (param && text) {
        char display[IEffectParam::kTextSize];
        param->FormatForHost(param->Value(), false, display, true);
        CopyText(text, display, kParamShortTextSize);
      }
      return 0;
    case effGetParamName:
      if (param) CopyText(text, param->Name(), kParamTextSize);
      return 0;
    case effSetSampleRate:
      SetSampleRate(opt);
      KeepAudioSettingsForHandOver();
      OnAudioSettingsChanged();
      return 0;
    case effSetBlockSize:
      SetMaxBlockSize(value < 0 ? 0 : value > 0x7fffffff ? 0x7fffffff : static_cast<int>(value));
      KeepAudioSettingsForHandOver();
      OnAudioSettingsChanged();
      return 0;
    case effMainsChanged:
      suspended_.store(value == 0);
      // Through events kept for a block that will not come now go out at once.
      if (value == 0) SendKeptThroughEventsNow();
      OnProcessingStateChanged(value != 0);
      if (value == 0) OnAudioSettingsChanged();
      return 0;
    case effEditGetRect:
    case effEditOpen:
    case effEditClose:
      return DispatchEditor(opcode, ptr);
    case effEditIdle:
      return 0;
    case effIdentify:
      return kEffectIdentity;
    case effGetChunk:
      return GetChunk(index, ptr);
    case effSetChunk:
      return SetChunk(index, value, ptr);
    case effProcessEvents:
      if (!ptr) return 0;
      ProcessEvents(static_cast<const VstEvents*>(ptr));
      return 1;
    case effCanBeAutomated:
      return 1;
    case effString2Parameter:
      return StringToParameter(index, text);
    case effGetProgramNameIndexed:
      if (!text) return 0;
      CopyText(text, PresetNameAt(index), kProgramNameSize);
      return text[0] != '\0' ? 1 : 0;
    case effGetInputProperties:
      return GetPinProperties(index, static_cast<VstPinProperties*>(ptr), true);
    case effGetOutputProperties:
      return GetPinProperties(index, static_cast<VstPinProperties*>(ptr), false);
    case effGetParameterProperties:
      return GetParameterProperties(index, static_cast<VstParameterProperties*>(ptr));
    case effGetPlugCategory:
      return kPlugCategEffect;
    case effProcessVarIo:
      return 0;
    case effSetSpeakerArrangement:
      return SetSpeakerArrangement(reinterpret_cast<const VstSpeakerArrangement*>(value),
                                   static_cast<const VstSpeakerArrangement*>(ptr));
    case effGetEffectName:
      if (!text) return 0;
      CopyText(text, HostEffectName(), kEffectNameSize);
      return 1;
    case effGetVendorString:
      if (!text) return 0;
      CopyText(text, MakerName(), kHostNameSize);
      return 1;
    case effGetProductString:
      if (!text) return 0;
      CopyText(text, ProductName(), kHostNameSize);
      return 1;
    case effGetVendorVersion:
      return DecimalVersion();
    case effVendorSpecific:
      return VendorSpecific(index, value, ptr, opt);
    case effCanDo:
      return CanDo(text);
    case effGetTailSize:
      return TailSize();
    case effIdle:
      return 0;
    case effGetVstVersion:
      return kVstVersion;
    case effGetMidiKeyName: {
      MidiKeyName* key = static_cast<MidiKeyName*>(ptr);
      if (!key) return 0;
      key->keyName[0] = '\0';
      return GetMidiKeyName(key->thisKeyNumber, key->keyName) ? 1 : 0;
    }
    case effGetSpeakerArrangement:
      if (value) *reinterpret_cast<VstSpeakerArrangement**>(value) = &inputArrangement_;
      if (ptr) *static_cast<VstSpeakerArrangement**>(ptr) = &outputArrangement_;
      return 1;
    default:
      return 0;
  }
}

VstIntPtr IEffectVST::DispatchEditor(VstInt32 opcode, void* ptr) {
  IEditorView* editor = GetEditor();
  if (!editor) return 0;
  IEditorView::LockScope lock(editor);
  switch (opcode) {
    case effEditGetRect:
      if (!ptr) return 0;
      *static_cast<ERect**>(ptr) = &editRect_;
      return 1;
    case effEditOpen:
      if (!editor->AttachToParent(ptr)) return 0;
      OnEditorOpened();
      if (GetEditorResize()) GetEditorResize()->RestoreOnEditorOpen();
      return 1;
    case effEditClose:
      OnEditorClosing();
      editor->DetachFromParent();
      return 1;
    default:
      return 0;
  }
}

VstIntPtr IEffectVST::GetChunk(VstInt32 index, void* ptr) {
  if (!ptr) return 0;
  // Hosts that store chunks mostly ask for the bank (index 0). With no presets there is no
  // bank to write, so both kinds carry the state record.
  const bool bank = index == 0;
  IStateChunk& chunk = bank ? bankChunk_ : programChunk_;
  WriteChunkHeader(chunk);
  bool ok;
  if (bank && NumPresets() > 0) {
    ModifyCurrentPreset(nullptr);
    ok = SerializePresets(chunk);
  } else {
    ok = WriteState(chunk);
  }
  if (!ok || chunk.Size() == 0) return 0;
  *static_cast<void**>(ptr) = chunk.Data();
  return chunk.Size();
}

VstIntPtr IEffectVST::SetChunk(VstInt32 index, VstIntPtr length, const void* data) {
  if (!data) return 0;
  if (length > kMaxChunkBytes) return 0;  // no host hands over chunks this large: refuse, read nothing
  if (length < 0) length = 0;
  const bool bank = index == 0;
  IStateChunk& chunk = bank ? bankChunk_ : programChunk_;
  chunk.Resize(static_cast<int>(length), true);
  if (chunk.Size() != length) return 0;  // could not hold it
  if (length > 0) std::memcpy(chunk.Data(), data, static_cast<std::size_t>(length));

  // Checked whole before anything changes: a foreign, cut or inconsistent chunk answers 0
  // and changes and sends nothing.
  switch (RestoreStateChunk(chunk, bank)) {
    case ChunkRestore::kRefused:
      return 0;
    case ChunkRestore::kNoValues:
      return 1;  // a bank without presets is the bare header: nothing to restore
    case ChunkRestore::kRestored:
      break;
  }
  ForgetDeferredValue(-1);  // the restored values are newer than any host value still waiting
  if (!(bank && NumPresets() > 0)) OnStateRestored();  // the unit mirrors the restored values
  RefreshEditorControls();
  return 1;
}

// The leading decimal number of a text: optional blanks and sign, digits with at most one
// '.', and an optional exponent. The decimal point is always '.', whatever the process locale;
// hexadecimal, "inf", "nan" and text that starts with no digit give 0.0, as does an overflow.
double IEffectVST::ReadDecimal(const char* text) {
  const char* p = text;
  while (*p == ' ' || *p == '\t') ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  // Only a digit, or a point before a digit, starts a number: that keeps out "inf", "nan"
  // and a second sign. The conversion itself is the library's correctly rounded one, so the
  // result does not depend on how the machine rounds intermediate products.
  const bool startsNumber = (*p >= '0' && *p <= '9') || (*p == '.' && p[1] >= '0' && p[1] <= '9');
  if (!startsNumber) return 0.0;
  double value = 0.0;
  const std::from_chars_result read = std::from_chars(p, p + std::strlen(p), value, std::chars_format::general);
  if (read.ec != std::errc() || !std::isfinite(value)) return 0.0;
  return negative ? -value : value;
}

bool IEffectVST::ReadParameterText(const IEffectParam& param, const char* text, double* plainValue) {
  if (param.ValueTextCount() > 0) {
    int found = 0;
    if (!param.FindDisplayValue(text, &found)) return false;
    *plainValue = found;
    return true;
  }
  *plainValue = ReadDecimal(text);
  if (param.NegateDisplay()) *plainValue = -*plainValue;
  return true;
}

VstIntPtr IEffectVST::StringToParameter(VstInt32 index, const char* text) {
  IEffectParam* param = GetParam(index);
  if (!param) return 0;
  if (!text) return 1;  // every parameter takes text
  double value;
  if (!ReadParameterText(*param, text, &value)) return 0;
  if (GetEditor()) GetEditor()->ShowParameterValue(index, value, false);
  ForgetDeferredValue(index);
  param->SetClamped(value);
  OnParameterChanged(index, kChangeFromHost);
  return 1;
}

VstIntPtr IEffectVST::GetPinProperties(VstInt32 index, VstPinProperties* properties, bool input) {
  const int count = input ? NumInputs() : NumOutputs();
  if (!properties || index < 0 || index >= count) return 0;
  properties->flags = kVstPinIsActive;
  if (index % 2 == 0 && index < count - 1) properties->flags |= kVstPinIsStereo;
  const std::string& label = input ? Input(index).label : Output(index).label;
  if (!label.empty()) {
    CopyText(properties->label, label.c_str());
  } else {
    std::snprintf(properties->label, sizeof(properties->label), input ? "Input %d" : "Output %d", index + 1);
  }
  return 1;
}

VstIntPtr IEffectVST::SetSpeakerArrangement(const VstSpeakerArrangement* inputs,
                                            const VstSpeakerArrangement* outputs) {
  if (inputs) {
    const int n = std::max(0, std::min(inputs->numChannels, NumInputs()));
    ConnectInputs(0, n, true);
    ConnectInputs(n, NumInputs() - n, false);
  }
  if (outputs) {
    const int n = std::max(0, std::min(outputs->numChannels, NumOutputs()));
    ConnectOutputs(0, n, true);
    ConnectOutputs(n, NumOutputs() - n, false);
  }
  return 1;
}

VstIntPtr IEffectVST::VendorSpecific(VstInt32 subCode, VstIntPtr paramIndex, void* ptr, float opt) {
  IEffectParam* param = paramIndex >= 0 && paramIndex < NumParams() ? GetParam(static_cast<int>(paramIndex)) : nullptr;
  switch (subCode) {
    case kVendorFormatParamValue:
      if (!ptr) return 0;
      if (param) param->FormatForHost(opt, true, static_cast<char*>(ptr), true);
      return kVendorSpecificHandled;
    case kVendorParamIsStepped:
      return param && param->Kind() != kParamDouble ? kVendorSpecificHandled : 0;
    default:
      return 0;
  }
}

VstIntPtr IEffectVST::CanDo(const char* text) {
  if (!text) return 0;
  QMC_TRACE("IEffectVST::VSTDispatcher", "VSTCanDo(%s)", text);
  if (std::strcmp(text, VstCanDo::kReceiveTimeInfo) == 0) return 1;
  if (DoesMidi()) {
    for (const char* midi : {VstCanDo::kSendEvents, VstCanDo::kSendMidiEvent, VstCanDo::kReceiveEvents,
                             VstCanDo::kReceiveMidiEvent}) {
      if (std::strcmp(text, midi) == 0) return 1;
    }
  }
  if (std::strcmp(text, VstCanDo::kHostExtensions) == 0) {
    hostExtensions_ |= kHostExtensionsAsked;
    return kHostExtensionsSupported;
  }
  if (std::strcmp(text, VstCanDo::kHostViewAsConfig) == 0) {
    hostExtensions_ |= kHostViewAsConfigAsked;
    return kHostExtensionsSupported;
  }
  return 0;
}
