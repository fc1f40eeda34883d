// The one format-neutral face of the controller. Every plug-in format other than VST2 (VST3,
// CLAP, LV2) reaches the controller only through this class: its binding translates between
// its host and these calls, nothing more. Behind it sits the very instance the VST2 binding
// builds, driven through its own entry points, so the MIDI queue and its delivery contract,
// Follow the Unit, the plug-in's own ports, the menu, the files and the editor are the same
// code in every format.
//
// Call order (each call's thread and state in its tag):
//   Create ─▶ [Prepare ─▶ SetActive(true) ─▶ Process* ─▶ SetActive(false)]* ─▶ destroy
// Parameters, state and the editor may be used at any time between Create and destroy.
// Process is made by one thread at a time (the host's audio thread); the other calls may come
// from any thread, also while Process runs, and never wait for the audio thread. Destroying the
// seam closes an editor that is still open and hands nothing more to the host.
//
// MIDI out: CC messages leave only inside Process, into the call's midiOut, paced one
// millisecond apart by frame. A change made while no Process call comes (inactive, or the
// host not processing) stays owed and goes out in the first Process calls after; the seam
// asks the host for them through ISeamHost::RequestProcess. A restored state goes out once,
// in table order.
//
// Parameters are named by id: the VST2 index (0..32), stable forever and the same in every
// format. Spacers are ids too; ParameterInfo says so and a binding may leave them out.
#pragma once

#include <atomic>
#include <mutex>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

struct AEffect;
class IEditorResizeControl;
class QuenMarzelController;

// What a binding gives the controller: its host's side. Each call may come on any thread
// unless its tag says otherwise; the seam holds none of the controller's locks while it calls.
class ISeamHost {
 public:
  virtual ~ISeamHost() = default;
  // [any thread but the audio thread inside Process] The controller changed a parameter
  // itself (an editor drag, Follow the Unit, a loaded file): tell the host, as a gesture of
  // begin, perform and end where the format has them. Changes made inside Process arrive in
  // the call's paramOut instead.
  virtual void BeginEdit(int /*id*/) {}
  virtual void PerformEdit(int id, double normalized) = 0;
  virtual void EndEdit(int /*id*/) {}
  // [any thread] Every value may have changed (a restored state): read them all again.
  virtual void RescanValues() = 0;
  // [any thread] Messages wait that only a Process call can send.
  virtual void RequestProcess() = 0;
  // [editor thread] The editor wants this size in pixels (the corner grip); true when the
  // host's window now has it.
  virtual bool ResizeView(int width, int height) = 0;
  // The host's product name, for the host-specific behaviour the controller has; may be empty.
  virtual std::string HostName() { return std::string(); }
};

// A host's UI loop that does the editor's screen work on Linux (a format's run loop, or its
// timer and descriptor support) in place of a thread of the editor's own. The editor asks for
// descriptors to watch and one timer; the binding registers them with its host and calls
// ControllerSeam::RunEditorLoop from the host's callbacks. Unused on Windows, where the
// host's message loop runs the editor's window. Every call [the host's UI thread].
class ISeamEditorLoop {
 public:
  virtual ~ISeamEditorLoop() = default;
  // Watch fd for input: RunEditorLoop(false) when it is readable. False when the host cannot.
  virtual bool WatchFd(int fd) = 0;
  virtual void UnwatchFd(int fd) = 0;
  // The one timer, started or given a new period: RunEditorLoop(true) each time it fires.
  // False when the host cannot. Never called from inside the timer's own callback.
  virtual bool StartTimer(int periodMs) = 0;
  virtual void StopTimer() = 0;
};

// One MIDI short message with its frame in the block.
struct SeamMidiEvent {
  int frame = 0;
  std::uint8_t bytes[3] = {};
  int size = 3;
};

// One parameter value with its frame in the block, normalized 0..1.
struct SeamParamChange {
  int id = 0;
  int frame = 0;
  double normalized = 0.0;
};

enum class SeamParamKind { kSpacer, kNumber, kList, kSwitch };

struct SeamParameterInfo {
  int id = 0;
  SeamParamKind kind = SeamParamKind::kSpacer;
  std::string name;   // "Drive", "MIDI Channel"; empty for a spacer
  std::string unit;   // the label hosts show after the value; often empty
  std::string group;  // "Filter", "Bits", ...
  int minimum = 0;    // plain values: a number's range, a list's positions 0..n-1, a switch 0..1
  int maximum = 0;
  int defaultPlain = 0;
  int stepCount = 0;  // maximum - minimum: the steps between the plain values
  int ccNumber = -1;  // the unit's controller number, -1 for none (the channel, spacers)
  std::vector<std::string> valueNames;  // a list's or switch's names, by position
};

// One Process call: the host's buffers and events for one block.
struct SeamProcessCall {
  int frames = 0;
  int channels = 2;  // inputs and outputs each; the controller has two of each
  // Exactly one pair is set; null channel pointers count as silence in and nothing out.
  float** inputs32 = nullptr;
  float** outputs32 = nullptr;
  double** inputs64 = nullptr;
  double** outputs64 = nullptr;
  // Host parameter changes of this block, in time order (applied before the audio).
  const SeamParamChange* paramIn = nullptr;
  int paramInCount = 0;
  // Incoming MIDI of this block, in time order: passed through, and followed.
  const SeamMidiEvent* midiIn = nullptr;
  int midiInCount = 0;
  // Filled by the seam: outgoing MIDI in time order (passed-through events and the
  // controller's CCs), and the parameters the controller changed itself during the call.
  SeamMidiEvent* midiOut = nullptr;
  int midiOutCapacity = 0;
  int midiOutCount = 0;
  SeamParamChange* paramOut = nullptr;
  int paramOutCapacity = 0;
  int paramOutCount = 0;
};

class ControllerSeam {
 public:
  // Room a binding gives midiOut so that no block ever loses an event: every message the
  // controller may hand over in one call.
  static constexpr int kMaxMidiOutPerCall = 512;
  static constexpr int kMaxParamOutPerCall = 64;
  static constexpr int kParameterCount = 33;

  // [any thread] Builds a controller for this host; null when none could be built. The host
  // object must outlive the seam.
  static std::unique_ptr<ControllerSeam> Create(ISeamHost& host);
  ~ControllerSeam();
  ControllerSeam(const ControllerSeam&) = delete;
  ControllerSeam& operator=(const ControllerSeam&) = delete;

  // ---- Identity, the same in every format. [any thread, no instance needed]
  static const char* Name();          // the name hosts list
  static const char* Vendor();
  static const char* VersionText();   // "1.0.0"
  static std::int32_t UniqueId();     // the VST2 unique ID, from which other formats' IDs derive

  // ---- Parameters. [any thread]
  static int ParameterCount() { return kParameterCount; }
  // The description of id 0..kParameterCount-1; an id out of range gives a spacer.
  SeamParameterInfo ParameterInfo(int id) const;
  // The value as the host should see it, normalized 0..1. Never waits: safe on the audio
  // thread (it reads a copy kept up to date on every change).
  double Normalized(int id) const;
  double PlainFromNormalized(int id, double normalized) const;
  double NormalizedFromPlain(int id, double plain) const;
  // A host change outside Process (the host's GUI thread, a restore setting each value):
  // sets the value and queues its CC. NaN changes nothing; the rest counts within 0..1.
  void SetNormalizedFromHost(int id, double normalized);
  // The display text of a normalized value, as VST2 shows it ("HP", "64", "3").
  std::string ValueText(int id, double normalized) const;
  // Reads a display text back under effString2Parameter's rules; false when it names nothing.
  bool TextToNormalized(int id, const char* text, double* normalized) const;

  // ---- State: the VST2 chunk, byte for byte. [any thread but the audio thread]
  // The largest state LoadState takes: a binding reading a host's stream stops there.
  static std::size_t MaxStateBytes();
  std::vector<std::uint8_t> SaveState();
  // Through the one checked reader: a damaged or foreign chunk is refused (false), and
  // nothing changes or is sent. An accepted one queues the whole state for the unit and calls
  // ISeamHost::RescanValues before it returns.
  bool LoadState(const void* data, std::size_t size);

  // ---- Audio. Prepare and SetActive [a host thread, not while Process runs]
  void Prepare(double sampleRate, int maxFrames);
  void SetActive(bool active);
  // [audio thread, active] One block: host values, incoming MIDI, audio copied through
  // exactly, outgoing MIDI. Allocates nothing and never waits for another thread.
  void Process(SeamProcessCall& call);

  // ---- Editor. [the host's UI thread]
  bool EditorSize(int* width, int* height);
  // parent: an HWND on Windows, an X11 Window id on Linux. False when no window opened.
  // loop: the host's UI loop to run the editor on (Linux), or null for a thread of its own;
  // one the host refuses (a descriptor or the timer) gives the thread too. It must stay until
  // CloseEditor, which unregisters what it asked for.
  bool OpenEditor(void* parent, ISeamEditorLoop* loop = nullptr);
  // From the host's watch (fromTimer false) or timer callback of the loop given to OpenEditor.
  void RunEditorLoop(bool fromTimer);
  void CloseEditor();
  bool EditorIsOpen() const { return editorOpen_; }

  // ---- The host sizes the editor, by the rules of its corner grip. [the host's UI thread]
  // Call order: NearestEditorSize and EditorAspectRatio at any time between Create and destroy
  // (with the editor closed they answer by its unscaled size as it is now; the view size of a
  // state restored meanwhile applies when it opens); SizeEditor between OpenEditor and
  // CloseEditor, false and no change outside. Each holds the editor's lock while it works.
  //
  // The size nearest to width x height that the editor can take, in pixels: within its scale
  // limits, in its aspect ratio, whole pixels. A size it can take is its own answer. Any int is
  // taken (zero, negative and huge give the smallest and largest sizes). False only when the
  // controller has no editor.
  bool NearestEditorSize(int width, int height, int* nearestWidth, int* nearestHeight);
  // Sizes the open editor to NearestEditorSize(width, height) exactly as a drag of its grip
  // there would: the same scale, GuiScale.ini and view state, so a reopened editor or a saved
  // state shows that size. The host chose the size, so ISeamHost::ResizeView is not called for
  // it. A size the editor has already is no change, and so is a call made from inside the
  // editor's own ResizeView (the host following the grip): neither resizes again. True when
  // the editor has exactly width x height afterwards.
  bool SizeEditor(int width, int height);
  // True when every size keeps one aspect ratio, *width : *height (the design's, in whole
  // design units); false when the sides are free.
  bool EditorAspectRatio(int* width, int* height);

  // The VST2 record behind the seam, for tests that check both faces agree.
  AEffect* EffectForTests() const { return effect_; }

 private:
  explicit ControllerSeam(ISeamHost& host);
  bool Build();
  void DescribeParameters();
  struct Callback;
  struct Scratch;
  std::intptr_t Answer(std::int32_t opcode, std::int32_t index, std::intptr_t value, void* ptr, float opt);
  std::intptr_t Dispatch(std::int32_t opcode, std::int32_t index = 0, std::intptr_t value = 0, void* ptr = nullptr,
                         float opt = 0.0f) const;
  bool InsideProcessOnThisThread() const;
  // The controller's own block, kept out of line so that a quiet block's path stays short.
  [[gnu::noinline]] void RunControllerBlock(SeamProcessCall& call, int frames, int paramInCount);
  void PassIncomingMidi(const SeamProcessCall& call);
  template <class Sample>
  static Sample** ChannelsOrSilence(Sample** host, std::vector<Sample>& silence, Sample** slots, int frames, int first);
  template <class Sample>
  static void PassAudio(Sample** inputs, Sample** outputs, int frames);
  void TakeEvents(const void* vstEvents);
  void NoteValue(int id, double normalized);
  void ReadAllValues();
  void RequestProcessIfWaiting();
  IEditorResizeControl* EditorGrip() const;
  bool AskHostToFollow(int width, int height);

  ISeamHost& host_;
  AEffect* effect_ = nullptr;
  QuenMarzelController* controller_ = nullptr;  // behind effect_, once built
  std::unique_ptr<Scratch> scratch_;
  SeamParameterInfo infos_[kParameterCount];  // fixed once built
  bool editorOpen_ = false;                   // [UI thread]
  ISeamEditorLoop* editorLoop_ = nullptr;     // [UI thread] while the editor is open
  // The thread inside SizeEditor (its resize is the host's own, not passed back), and the one
  // inside the editor's ResizeView (a SizeEditor it makes is the host following).
  std::atomic<std::thread::id> sizingForHost_{};
  std::atomic<std::thread::id> askingHost_{};
  std::atomic<bool> active_{false};
  std::atomic<bool> closing_{false};
  // The Process call in flight, and the thread making it: the binding's host calls made on
  // that thread during the call belong to the block.
  std::atomic<SeamProcessCall*> call_{nullptr};
  std::atomic<std::thread::id> processThread_{};
  // The values as the host should see them, kept on every change, so that reading one never
  // waits for the controller's lock.
  std::atomic<float> values_[kParameterCount];
  // [any host thread] Held across effGetChunk and the copy of the chunk it points to, and
  // across effSetChunk, which writes that same buffer: a save beside a restore comes out
  // whole. Only the controller is called under it (no host call); re-entrant for a restore
  // whose controller calls come back in.
  std::recursive_mutex stateLock_;
};
