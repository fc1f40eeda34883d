// The VST 2.4 binding: builds the effect record, answers the host's calls through the
// dispatcher and the audio/parameter callbacks, and talks back through the host callback.
// It only translates; all behaviour lives in IEffectBase and the plug-in above it.
#pragma once

#include <atomic>
#include <chrono>
#include <cmath>

#include "core/IEffectBase.h"
#include "vst/CallGate.h"
#include "vst/VstAbi.h"

class IEffectVST;

class IEffectVST : public IEffectBase {
 public:
  // Text limits for host buffers whose size the host does not pass, terminator included.
  // Labels, displays and the effect name keep to the VST 2.4 nominal sizes (8 + 0, 32 + 0), so
  // a host that passes exactly those is never overrun; parameter names use our own 32-byte
  // field; program names the nominal 24, vendor and product texts 64.
  static constexpr int kParamTextSize = IEffectParam::kTextSize;
  static constexpr int kParamShortTextSize = kVstMaxParamStrLen + 1;
  static constexpr int kEffectNameSize = kVstMaxEffectNameLen + 1;
  static constexpr int kProgramNameSize = kVstMaxProgNameLen;
  static constexpr int kHostNameSize = kVstMaxVendorStrLen;
  static constexpr int kProductStringSize = 256;
  // Chunks handed in by the host beyond this size are refused rather than copied.
  static constexpr VstIntPtr kMaxChunkBytes = 16 * 1024 * 1024;
  // Host-extension flag bits recorded by effCanDo.
  static constexpr unsigned kHostExtensionsAsked = 1u << 0;
  static constexpr unsigned kHostViewAsConfigAsked = 1u << 1;

  // The settings carry the product's identity and layout, which the product declares.
  IEffectVST(audioMasterCallback host, const IEffectSettings& settings);
  ~IEffectVST() override;

  AEffect* Effect() { return &effect_; }
  static IEffectVST* FromEffect(AEffect* effect);

  // ---- Binding's part of the extension points.
  // [editor thread] A value deferred for the parameter is older than the editor's: dropped.
  void ChangeParameterFromEditor(int index, double normalized) override;
  void BeginParameterEdit(int index) override;
  void NotifyHostOfParameter(int index, double normalized) override;
  void EndParameterEdit(int index) override;
  void RefreshHostDisplay() override;
  bool IsOfflineRender() override;
  std::int64_t GetTransportSample() override;
  double GetHostTempo() override;
  void GetHostTimeSignature(int* numerator, int* denominator) override;
  void GetHostTime(IHostTime* time) override;
  IHostKind GetHostKind() override;
  void ResizeEditorWindow(int width, int height) override;
  bool SendSysExToHost(const ISysExMessage& message) override;
  void PrepareForHost() override;
  void AttachEditor(IEditorView* editor) override;
  void SetLatencySamples(int samples) override;
  // Incoming MIDI passes through here: kept for the next process call, which sends it with
  // its own delta frames; sent at once while no process call would (suspended or idle).
  bool SendMidiToHost(const IMidiMessage& message) override;
  // One event to the host at once, outside the process callbacks' block list.
  bool SendMidiNow(const IMidiMessage& message);
  // [audio lock held] Incoming events kept for the next block, sent at once in their order.
  void SendKeptThroughEventsNow();
  void SendWaitingMidiIfIdle() override;
  // Applies host values that arrived while their thread held the audio lock.
  void AfterLocksReleased() override;
  // [plug-in lock held] A value deferred for the parameter (or for all, index -1) is older than
  // the change about to be made, which wins: it is dropped.
  void ForgetDeferredValue(int index);
  // [any thread] True while a host value for the parameter waits for the plug-in lock.
  bool IsDeferred(int index) const {
    return index >= 0 && index < kMaxDeferredParams && !std::isnan(deferredValues_[index].load(std::memory_order_acquire));
  }
  // [effClose, no call in flight] Closes an editor still open, stops the plug-in's own
  // senders, then hands the host what is still waiting for it.
  void Close();
  // Host parameters whose setParameter can be deferred (see SetParameterFromHost).
  static constexpr int kMaxDeferredParams = 256;

  // No process call for this long counts as stopped audio: queued CC messages then leave from
  // the editor's timer or the calling thread instead.
  static constexpr std::chrono::milliseconds kIdleAfter{100};
  // At most this many events leave in one process call.
  static constexpr int kMaxThroughEvents = 256;
  static constexpr int kMaxBlockEvents = kMaxThroughEvents + CCSendQueue::kNumbers;
  // Frames between two CC messages at the current sample rate: one millisecond, rounded up.
  // [any thread] Kept apart from the sample rate, which the host may change meanwhile.
  int FramesPerControlChange() const { return framesPerControlChange_.load(std::memory_order_relaxed); }
  // True when the host said it takes MIDI only inside process calls (asked once, at effOpen).
  bool MidiOnlyInProcess() const { return midiOnlyInProcess_.load(std::memory_order_relaxed); }
  bool IsSuspended() const { return suspended_.load(std::memory_order_relaxed); }
  // True while queued CC messages would wait for a process call.
  bool AudioIsRunning() const;
  int CallsInFlight() const { return gate_->users.load() - 1; }

  const ERect& EditRect() const { return editRect_; }
  unsigned HostExtensionFlags() const { return hostExtensions_; }
  const VstSpeakerArrangement& InputArrangement() const { return inputArrangement_; }
  const VstSpeakerArrangement& OutputArrangement() const { return outputArrangement_; }

  // effString2Parameter's number reading: decimal only, independent of the locale.
  static double ReadDecimal(const char* text);
  // effString2Parameter's text reading: a value text of the parameter's list (exact), or a
  // decimal number; the plain value, not yet limited to the range. False when a list's text
  // names none of its items.
  static bool ReadParameterText(const IEffectParam& param, const char* text, double* plainValue);
  // [audio thread, inside a format's process call] A host value that came with the block, as
  // setParameter from a thread that holds the audio lock: applied now when the plug-in lock is
  // free, else kept until the locks are released. The audio thread never waits for it.
  void SetParameterFromAudioThread(int index, float value) {
    ScopedAudioLock audio(this);
    SetParameterFromHost(index, value);
  }

  // [audio thread, inside a format's process call, from a format that hands incoming MIDI over
  // only with its blocks] True when the block has nothing to do but pass its audio through: no
  // host value deferred, nothing waiting for the host in the queue or the host copy, nothing
  // for the block boundary, and no larger block than announced. The block then counts for the
  // idle rule as a process call does (unless MIDI leaves only inside process calls, where that
  // rule decides nothing), and the caller copies the audio itself. Reads atomics only and never
  // waits: a change racing with it is seen by the next block.
  bool TakeQuietBlock(int frames);
  // Identifies a host from its product string; the table is tested in order.
  static IHostKind HostKindFromProductString(const char* productString);

 private:
  // [any host thread] entry points stored in the effect record; each finds the plug-in
  // through the record's object field and holds the plug-in lock for the whole call.
  static VstIntPtr VSTCALLBACK DispatcherProc(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value,
                                              void* ptr, float opt);
  static void VSTCALLBACK ProcessProc(AEffect* effect, float** inputs, float** outputs, VstInt32 frames);
  static void VSTCALLBACK ProcessReplacingProc(AEffect* effect, float** inputs, float** outputs, VstInt32 frames);
  static void VSTCALLBACK ProcessDoubleReplacingProc(AEffect* effect, double** inputs, double** outputs,
                                                     VstInt32 frames);
  static void VSTCALLBACK SetParameterProc(AEffect* effect, VstInt32 index, float value);
  static float VSTCALLBACK GetParameterProc(AEffect* effect, VstInt32 index);

  // [plug-in lock held; effProcessEvents: audio lock only; ChangesWhatAudioReads: both]
  VstIntPtr Dispatch(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt);
  // The opcodes that change what the process callbacks read.
  static bool ChangesWhatAudioReads(VstInt32 opcode);
  // [editor lock held, plug-in lock not held] effEditGetRect, effEditOpen, effEditClose.
  VstIntPtr DispatchEditor(VstInt32 opcode, void* ptr);
  VstIntPtr GetChunk(VstInt32 index, void* ptr);
  VstIntPtr SetChunk(VstInt32 index, VstIntPtr length, const void* data);
  VstIntPtr StringToParameter(VstInt32 index, const char* text);
  VstIntPtr GetPinProperties(VstInt32 index, VstPinProperties* properties, bool input);
  // Fills *properties for a host parameter and returns 1; 0 for a null record or an index out of
  // range. Switches say so; lists and numbers give the step between their positions on the 0..1
  // scale; an unconfigured entry gets a cleared record with no flags.
  VstIntPtr GetParameterProperties(VstInt32 index, VstParameterProperties* properties);
  VstIntPtr SetSpeakerArrangement(const VstSpeakerArrangement* inputs, const VstSpeakerArrangement* outputs);
  VstIntPtr VendorSpecific(VstInt32 subCode, VstIntPtr paramIndex, void* ptr, float opt);
  VstIntPtr CanDo(const char* text);
  void ProcessEvents(const VstEvents* events);
  // [audio thread, plug-in lock held] Hands the block's events to the host in one call:
  // incoming MIDI kept since the last block and queued CC messages paced 1 ms apart.
  void SendBlockMidi(int frames);
  // [drain held] Moves waiting messages of the queue or the host copy into the block's
  // events, 1 ms apart from nextControlChangeFrame_, while they fit in the block.
  template <class Source>
  void PaceIntoBlock(Source& source, int frames, int* count, int* nextFrame);
  // [drain held] Hands everything take() gives to the host at once, spaced 1 ms apart by
  // delta frames from 0, in batches; later process calls pace after the last of them when the
  // host took them (answered 1), and taken() is told of each message it took.
  template <class Take, class Taken>
  void HandOverNow(Take take, Taken taken);
  template <class Take>
  void HandOverNow(Take take) {
    HandOverNow(take, [](const IMidiMessage&) {});
  }
  void ProcessSingle(float** inputs, float** outputs, int frames, bool accumulate);
  void ProcessDouble(double** inputs, double** outputs, int frames);
  bool AllChannelsConnected() const;
  // A host value: a newer one than any value of the parameter still deferred, which is dropped.
  void SetParameter(int index, float value);
  // Sets a host value under the plug-in lock; what SetParameter and the deferred values share.
  void ApplyHostValue(int index, float value);
  // setParameter's entry: on a thread that holds the audio lock (a host answering a call made
  // inside process) it never waits for the plug-in lock; a busy lock keeps the value, the
  // latest per parameter, until the locks are released.
  void SetParameterFromHost(int index, float value);
  void ApplyDeferredParameters();
  float GetParameter(int index);
  // [plug-in lock held] The audio settings the hand-over outside process calls reads, kept in
  // atomics so that no thread reads them while the host changes them.
  void KeepAudioSettingsForHandOver();

  VstIntPtr CallHost(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr,
                     float opt = 0.0f);
  const VstTimeInfo* AskHostTime(VstInt32 flags);
  void InitialiseEffectRecord();
  static void SetArrangement(VstSpeakerArrangement& arrangement, int channels);

  // The effect record lives in the gate's block, which may outlive the instance: the
  // destructor hands the instance's use of it back (see CallGate).
  CallGateBlock* const gate_;
  AEffect& effect_;
  ERect editRect_ = {};
  audioMasterCallback host_ = nullptr;
  VstSpeakerArrangement inputArrangement_ = {};
  VstSpeakerArrangement outputArrangement_ = {};
  bool hostPrepared_ = false;
  unsigned hostExtensions_ = 0;
  IStateChunk programChunk_{IStateChunk::kStateGranularity};
  IStateChunk bankChunk_{IStateChunk::kStateGranularity};

  // Outgoing MIDI. Through events are guarded by the plug-in lock; the pacing counter and the
  // block buffers belong to whoever holds a drain (queue or host copy).
  IMidiMessage throughEvents_[kMaxThroughEvents] = {};
  int throughCount_ = 0;
  VstMidiEvent blockEvents_[kMaxBlockEvents] = {};
  VstEventList<kMaxBlockEvents> blockList_ = {};
  std::atomic<int> nextControlChangeFrame_{0};  // from the start of the next block
  std::atomic<int> framesPerControlChange_{1};
  std::atomic<int> blockFrames_{0};  // the block size, for events handed over outside process
  std::atomic<bool> midiOnlyInProcess_{false};
  std::atomic<bool> suspended_{true};
  std::atomic<std::int64_t> lastProcessMs_{0};  // tick count, 0 until the first call
  // Values from setParameter that could not take the plug-in lock without waiting; NaN: none.
  std::atomic<float> deferredValues_[kMaxDeferredParams];
  std::atomic<bool> anyDeferred_{false};

};
