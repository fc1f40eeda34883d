// The host-independent plug-in object: parameters, presets, channel bookkeeping, identity,
// the announced audio settings, the editor, and the one lock every entry takes.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/CCForwardRing.h"
#include "core/CCSendQueue.h"
#include "core/IEffectLock.h"
#include "core/IEffectParam.h"
#include "core/IEffectSettings.h"
#include "core/IHostKind.h"
#include "core/IHostTime.h"
#include "core/IMidiMessage.h"
#include "core/IParamChangeSource.h"
#include "core/IPresetRecord.h"
#include "core/IStateChunk.h"
#include "core/IStateChunkReader.h"

class DrawContextHolder;
class IEditorResize;
class IEditorView;

struct IChannelConfig {
  int inputs = 0;
  int outputs = 0;
};

struct IInputChannel {
  bool connected = false;
  double** slot = nullptr;     // this channel's entry in the input pointer array
  std::vector<double> scratch; // block-sized; what a disconnected input reads (zeros)
  std::string label;
};

struct IOutputChannel {
  bool connected = false;
  double** slot = nullptr;
  float* hostOutput = nullptr;  // the host buffer of the current single-precision call
  std::vector<double> scratch;
  std::string label;
};

// Where the plug-in's own CC messages go: to the host in the process callbacks (the
// default), to a MIDI port of the plug-in's own sender, or to both (the port first, then
// the host gets the same messages through the sender's host copy).
enum class IMidiRoute : int { kHost = 0, kPort = 1, kBoth = 2 };

class IEffectBase {
 public:
  static constexpr int kNameSize = 128;
  static constexpr std::int32_t kChunkTag = 0x70666674;  // bytes t f f p
  static constexpr std::int32_t kChunkVersion = 0x00010000;

  explicit IEffectBase(const IEffectSettings& settings);
  virtual ~IEffectBase();
  IEffectBase(const IEffectBase&) = delete;
  IEffectBase& operator=(const IEffectBase&) = delete;

  // ---- Extension points, in slot order. Unless noted, called with the plug-in lock held.
  virtual void OnAudioSettingsChanged();
  virtual void OnParameterChanged(int index, IParamChangeSource source);
  // Pass-through: output j gets input j, outputs without an input get silence.
  virtual void ProcessAudio(double** inputs, double** outputs, int frames);
  // The single-precision replacing callback may give the host's own buffers to the plug-in,
  // skipping the conversion to double and back, when the host passes every channel and all
  // are connected. Returning false (the default) takes the double path instead.
  virtual bool ProcessAudioSingle(float** /*inputs*/, float** /*outputs*/, int /*frames*/) { return false; }
  virtual void OnEditorOpened() {}
  virtual void OnEditorClosing() {}
  virtual void OnProcessingStateChanged(bool active);
  virtual void HandleIncomingMidi(const IMidiMessage& message);  // MIDI through by default
  virtual void HandleIncomingSysEx(const ISysExMessage& message);
  // text holds kMidiKeyNameSize bytes; the base writes the empty text and returns false.
  static constexpr int kMidiKeyNameSize = 64;
  virtual bool GetMidiKeyName(int key, char* text);
  virtual bool WriteState(IStateChunk& chunk);
  virtual int ReadState(const IStateChunk& chunk, int position);
  virtual bool StateEquals(const IStateChunk& stored, int position);
  virtual void OnEditorResized() {}
  virtual void OnViewChanged(int /*viewMode*/, int /*width*/, int /*height*/) {}
  virtual void OnHostIdentified() {}
  // [editor thread] sets the value, tells the host, then the plug-in.
  virtual void ChangeParameterFromEditor(int index, double normalized);
  virtual void BeginParameterEdit(int /*index*/) {}
  virtual void NotifyHostOfParameter(int /*index*/, double /*normalized*/) {}
  virtual void EndParameterEdit(int /*index*/) {}
  virtual void RefreshHostDisplay() {}
  virtual bool IsOfflineRender() { return false; }
  virtual std::int64_t GetTransportSample() { return 0; }
  virtual double GetHostTempo() { return 0.0; }
  virtual void GetHostTimeSignature(int* numerator, int* denominator);
  virtual void GetHostTime(IHostTime* /*time*/) {}
  virtual IHostKind GetHostKind() { return hostKind_; }
  virtual int GetBindingKind() { return bindingKind_; }
  virtual void ResizeEditorWindow(int /*width*/, int /*height*/) {}
  virtual bool SendSysExToHost(const ISysExMessage& /*message*/) { return false; }
  virtual void PrepareForHost() {}
  // Takes the editor's back buffer, appends the resize grip and shows every value.
  virtual void AttachEditor(IEditorView* editor);
  virtual void SetLatencySamples(int samples) { latency_ = samples; }
  virtual bool SendMidiToHost(const IMidiMessage& /*message*/) { return false; }
  // [any thread, no lock needed] Sends the plug-in's own CC messages that wait in the queue
  // when no process call will pick them up (suspended, or none for a while); the binding
  // knows. Callers make it after they let go of the plug-in lock.
  virtual void SendWaitingMidiIfIdle() {}
  // [audio thread, plug-in lock held] A block begins (before its MIDI goes to the host), or,
  // while no process call comes, an incoming event list has ended: work gathered since the
  // last boundary goes out once.
  virtual void OnBlockBoundary() {}
  // [audio thread, no lock held; atomics only] True when the next block boundary would find
  // nothing gathered to send or tell: a block may then skip it.
  virtual bool BlockBoundaryIsQuiet() const { return true; }
  // [editor thread] Each timer tick of the open editor, before it redraws.
  virtual void OnEditorTimer() {}
  // [plug-in lock held] A state chunk was read into the parameters (effSetChunk).
  virtual void OnStateRestored() {}
  virtual void RefreshEditorControls();
  virtual void OnPresetListChanged() {}
  // Resizes and zero-fills every scratch buffer; the same size again changes nothing.
  virtual void SetMaxBlockSize(int frames);

  // ---- Outgoing CC messages. [any thread] Queued, never sent on the caller's thread while
  // audio runs; the process callbacks send them paced in sample time.
  // A product may note its own messages first (to know them when they come back).
  virtual void QueueControlChange(const IMidiMessage& message) { ccQueue_.Push(message.status, message.data1, message.data2); }
  CCSendQueue& ControlChangeQueue() { return ccQueue_; }
  // [any thread] The process callbacks drain the queue only while the route is kHost; a port
  // sender drains it otherwise. The host copy ring is drained whatever the route.
  void SetMidiRoute(IMidiRoute route) { midiRoute_.store(route, std::memory_order_release); }
  IMidiRoute MidiRoute() const { return midiRoute_.load(std::memory_order_acquire); }
  CCForwardRing& HostCopyRing() { return hostCopy_; }

  // ---- Lock: recursive, so locked operations may call each other on one thread.
  void EnterLock() { lock_.Enter(); }
  bool TryEnterLock() { return lock_.TryEnter(); }  // the audio thread, which must not wait
  void LeaveLock() { lock_.Leave(); }
  class ScopedLock {
   public:
    explicit ScopedLock(IEffectBase* plugin) : plugin_(plugin) { plugin_->EnterLock(); }
    ~ScopedLock() { plugin_->LeaveLock(); }
    ScopedLock(const ScopedLock&) = delete;
    ScopedLock& operator=(const ScopedLock&) = delete;

   private:
    IEffectBase* plugin_;
  };
  // ---- Audio lock: the process callbacks and incoming events hold it, and so do the host
  // calls that change what they read (sample rate, block size, channels, suspend and resume),
  // those inside the plug-in lock. The editor never takes it, so audio never waits for a
  // paint, a drag step or a host call the editor makes. Order: plug-in lock, then audio lock.
  class ScopedAudioLock {
   public:
    explicit ScopedAudioLock(IEffectBase* plugin) : plugin_(plugin) { plugin_->LockAudio(); }
    ~ScopedAudioLock() { plugin_->UnlockAudio(); }
    ScopedAudioLock(const ScopedAudioLock&) = delete;
    ScopedAudioLock& operator=(const ScopedAudioLock&) = delete;

   private:
    IEffectBase* plugin_;
  };
  // True on the thread that holds the audio lock: a host call made there must not wait for
  // the plug-in lock (the lock order is plug-in lock, then audio lock).
  bool ThisThreadHoldsAudioLock() const {
    return audioOwner_.load(std::memory_order_acquire) == std::this_thread::get_id();
  }
  // [any host thread, no plug-in or audio lock held] Tells the host what was collected while
  // the locks were held: the plug-in never calls the host while holding a lock the host could
  // need to call back in. Every host call that took the locks ends with this.
  virtual void AfterLocksReleased() {}
  // [effClose, no call in flight] Stops the plug-in's own senders, so that what they leave
  // behind can still be handed to the host.
  virtual void StopOwnSenders() {}

  // ---- Parameters. Indexes run over every record, not only the ones the host sees.
  int NumParams() const { return static_cast<int>(params_.size()); }
  IEffectParam* GetParam(int index);  // null when out of range
  int AppendParam();                  // appends a default record, returns its index
  int FirstRunParamCount() const { return firstRunCount_; }
  int SecondRunParamCount() const { return secondRunCount_; }
  // Reports every record with source Restore, in index order.
  void ResetAllParameters();

  // ---- Channels.
  bool LegalIO(int inputs, int outputs) const;  // a negative count matches any
  void ConnectInputs(int first, int count, bool connected);
  void ConnectOutputs(int first, int count, bool connected);
  int NumInputs() const { return static_cast<int>(inputs_.size()); }
  int NumOutputs() const { return static_cast<int>(outputs_.size()); }
  const IInputChannel& Input(int index) const { return *inputs_[index]; }
  const IOutputChannel& Output(int index) const { return *outputs_[index]; }
  int ChannelConfigCount() const { return static_cast<int>(channelConfigs_.size()); }
  IChannelConfig ChannelConfigAt(int index) const { return channelConfigs_[index]; }

  // ---- Audio settings and identity.
  double SampleRate() const { return sampleRate_; }
  void SetSampleRate(double rate) { sampleRate_ = rate; }
  int BlockSize() const { return blockSize_; }
  int Latency() const { return latency_; }
  int TailSize() const { return tailSize_; }
  bool DoesMidi() const { return midi_; }
  bool StateAsChunk() const { return stateAsChunk_; }
  bool IsInstrument() const { return instrument_; }
  const char* EffectName() const { return effectName_; }
  // The name hosts show (effGetEffectName); EffectName() where the settings give none.
  const char* HostEffectName() const { return hostEffectName_; }
  const char* ProductName() const { return productName_; }
  const char* MakerName() const { return makerName_; }
  std::int32_t UniqueId() const { return uniqueId_; }
  std::int32_t MakerId() const { return makerId_; }
  std::int32_t Version() const { return version_; }
  // major * 10000 + minor * 100 + patch, as hosts and program files expect it.
  std::int32_t DecimalVersion() const;
  std::int32_t HostVersion() const { return hostVersion_; }

  // ---- Editor. The core owns the editor and the holder; the grip belongs to the editor.
  IEditorView* GetEditor() { return editor_.get(); }
  DrawContextHolder* GetDrawContextHolder() { return drawContextHolder_.get(); }
  // Takes both; any previous editor is deleted before any previous holder.
  void SetEditor(std::unique_ptr<IEditorView> editor, std::unique_ptr<DrawContextHolder> holder);
  IEditorResize* GetEditorResize() { return editorResize_; }
  void SetEditorResize(IEditorResize* resize) { editorResize_ = resize; }

  // ---- State chunks and presets.
  static void WriteChunkHeader(IStateChunk& chunk);
  // Returns the version and moves position past the header; a chunk without the tag gives
  // version 0 and leaves position alone; a tag without a version gives -1.
  static int ReadChunkHeader(const IStateChunk& chunk, int* position);
  bool SerializeParams(IStateChunk& chunk);
  // Checks the whole record first (IStateChunkReader): a record that is cut short, has
  // counts beyond the plug-in's own or holds a value outside its range gives -1 and changes
  // nothing. Otherwise applies it and returns the position after it.
  int UnserializeParams(const IStateChunk& chunk, int position);
  // Sets the values of a checked record (the view state first, then records 0, 1, ...) and
  // reports every record with source Restore.
  void ApplyStateRecord(const CheckedStateRecord& record);
  // effSetChunk's reading: a bank with presets slot by slot, anything else through
  // IStateChunkReader::CheckStateChunk, whole or not at all. kRefused changes nothing.
  enum class ChunkRestore { kRefused, kNoValues, kRestored };
  ChunkRestore RestoreStateChunk(const IStateChunk& chunk, bool bank, std::string* reason = nullptr);
  bool SerializePresets(IStateChunk& chunk);
  int UnserializePresets(const IStateChunk& chunk, int position);
  void ModifyCurrentPreset(const char* name);
  bool SelectPreset(int index);
  const char* PresetNameAt(int index) const;
  void FillEmptyPresets(const char* name, int count);
  void NextUserPresetName(char* text, int capacity) const;
  int CurrentPreset() const { return currentPreset_; }
  int NumPresets() const { return static_cast<int>(presets_.size()); }

  // ---- Program files (big-endian; paths as the file dialog gives them). Saving writes the
  // parameter-list form (FxCk) with every record, through a temporary file moved over the
  // target, so a failed save leaves the old file whole; failure says why. Loading reads the
  // file once and checks it whole (IStateChunkReader::CheckProgramFile): a parameter list of
  // any whole count N (56 + 4 x N bytes) sets the records it holds and the rest keep their
  // values; a chunk file (FPCh, a host's preset, or FBCh, a host's bank) restores its chunk,
  // the bank as the program it holds. A refused load says why
  // in refusal and changes nothing. A load then announces every value
  // (AnnounceAllParameters), so it runs without the lock.
  bool SaveStateToFile(const char* path, std::string* failure = nullptr);
  bool LoadStateFromFile(const char* path, std::string* refusal = nullptr);
  // [editor thread, plug-in lock not held] Shows every value in the editor and tells the host
  // each value it knows (audioMasterAutomate), then asks it to re-read them all.
  void AnnounceAllParameters();

 protected:
  // Re-points a disconnected channel at its scratch buffer (null while that is empty).
  void PointAtScratch(IInputChannel& channel);
  void PointAtScratch(IOutputChannel& channel);

  std::vector<IChannelConfig> channelConfigs_;
  IEffectLock lock_;  // outlives the destructor body, which closes the editor
  // A plain recursive mutex: no window waits on it, so the window layer need not see it, and
  // the process call pays the least for it.
  std::recursive_mutex audioLock_;
  void LockAudio() {
    audioLock_.lock();
    if (audioDepth_++ == 0) audioOwner_.store(std::this_thread::get_id(), std::memory_order_release);
  }
  bool TryLockAudio() {
    if (!audioLock_.try_lock()) return false;
    if (audioDepth_++ == 0) audioOwner_.store(std::this_thread::get_id(), std::memory_order_release);
    return true;
  }
  void UnlockAudio() {
    if (--audioDepth_ == 0) audioOwner_.store(std::thread::id(), std::memory_order_release);
    audioLock_.unlock();
  }
  int audioDepth_ = 0;  // [audio lock]
  std::atomic<std::thread::id> audioOwner_{};
  CCSendQueue ccQueue_;
  CCForwardRing hostCopy_;
  std::atomic<IMidiRoute> midiRoute_{IMidiRoute::kHost};
  char effectName_[kNameSize] = {};
  char hostEffectName_[kNameSize] = {};
  char productName_[kNameSize] = {};
  char makerName_[kNameSize] = {};
  std::int32_t uniqueId_ = 0;
  std::int32_t makerId_ = 0;
  std::int32_t version_ = 0;
  int bindingKind_ = 0;
  IHostKind hostKind_ = kHostUnknown;
  std::int32_t hostVersion_ = 0;
  bool stateAsChunk_ = false;
  bool instrument_ = false;
  bool midi_ = true;
  int currentPreset_ = 0;
  double sampleRate_ = 44100.0;
  int blockSize_ = 0;
  int latency_ = 0;
  int tailSize_ = 0;
  std::unique_ptr<DrawContextHolder> drawContextHolder_;  // outlives the editor: see ~IEffectBase
  int firstRunCount_ = 0;
  int secondRunCount_ = 0;
  std::unique_ptr<IEditorView> editor_;
  IEditorResize* editorResize_ = nullptr;
  std::vector<IEffectParam> params_;
  std::vector<std::unique_ptr<IPresetRecord>> presets_;
  std::vector<double*> inputPointers_;
  std::vector<double*> outputPointers_;
  std::vector<std::unique_ptr<IInputChannel>> inputs_;
  std::vector<std::unique_ptr<IOutputChannel>> outputs_;
};
