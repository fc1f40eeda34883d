// One LV2 instance: translates the host's ports, atom sequences and state calls to the seam.
//
// Host automation arrives on input control ports: a port whose value moved since the last run
// becomes a host change of that run, so its CC goes out in the run, 1 ms apart. A value the
// controller changed itself reaches the host two ways: the output control ports show it from
// the next run on, and an open editor writes it to the input port (the one way LV2 lets a
// plug-in side move a host's control; see Lv2Editor). A port that still shows a value the
// controller already holds is no change, so such a write-back sends nothing twice.
//
// A state saved takes the input ports that moved since the last run first, as that run would
// have, so a host that writes a port and saves before running saves what it shows. A restore
// takes what the ports show then as seen: a stale port sends nothing over the restored state,
// and a port the host writes after it (a preset's port values) is a host change like any other.
//
// Call order: Create ─▶ ConnectPort* ─▶ [Activate ─▶ Run* ─▶ Deactivate]* ─▶ destroy. Restore
// comes from a host thread, never during another call (LV2's instantiation class). Save has a
// threading class of its own: never during an instantiation call, but it may come during Run.
#pragma once

#include <lv2/atom/atom.h>
#include <lv2/core/lv2.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "lv2/Lv2PortLayout.h"
#include "seam/ControllerSeam.h"

class Lv2Plugin final : public ISeamHost {
 public:
  // [host thread] Null when the host offers no urid:map (the one required feature) or no
  // controller could be built: LV2's clean refusal.
  static Lv2Plugin* Create(double sampleRate, const LV2_Feature* const* features);
  ~Lv2Plugin() override;
  Lv2Plugin(const Lv2Plugin&) = delete;
  Lv2Plugin& operator=(const Lv2Plugin&) = delete;

  // [audio thread class] An index past the last port is ignored.
  void ConnectPort(std::uint32_t port, void* data);
  // [host thread, not during Run]
  void Activate();
  void Deactivate();
  // [audio thread] One block. Before Activate (a host fault) the audio passes and nothing else.
  void Run(std::uint32_t frames);

  // The chunk as one atom:Chunk property. Save first takes the input ports' moves not yet run
  // (their CCs go out in the next run, once). Restore refuses a missing, mistyped, damaged or
  // foreign chunk with an error status and changes nothing; an accepted one goes out whole, in
  // table order, in the next runs. The input ports' values at the restore (at the first run for
  // a port not connected then) count as what the host holds, not as changes; a port written
  // after the restore is a change, sent after the state.
  // [host thread, also during Run]
  LV2_State_Status Save(LV2_State_Store_Function store, LV2_State_Handle handle);
  // [host thread, not during any other call]
  LV2_State_Status Restore(LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle);

  // ---- For the editor (instance-access). [host UI thread]
  ControllerSeam& Seam() { return *seam_; }
  const Lv2PortLayout& Ports() const { return *layout_; }
  void SetEditorAttached(bool attached) { editorAttached_.store(attached); }
  // The ids whose value the controller changed itself since the last call, one bit each.
  // Both Take calls only read when nothing waits: an idle with nothing to do costs two loads.
  std::uint64_t TakeChangedIds() {
    return changedIds_.load(std::memory_order_acquire) == 0 ? 0 : changedIds_.exchange(0);
  }
  void MarkAllChanged();
  // The editor size asked for since the last call; false when none.
  bool TakeResizeRequest(int* width, int* height);
  // The value of control k in the port's units.
  float PlainValueOfControl(int k) const;

 private:
  Lv2Plugin() = default;
  struct Uris {
    LV2_URID atomChunk = 0;
    LV2_URID atomInt = 0;
    LV2_URID atomSequence = 0;
    LV2_URID midiEvent = 0;
    LV2_URID stateChunk = 0;
    LV2_URID maxBlockLength = 0;
    LV2_URID nominalBlockLength = 0;
  };
  static constexpr int kMaxMidiInPerRun = 256;

  // ISeamHost. [any thread but the audio thread inside Run]
  void PerformEdit(int id, double normalized) override;
  void RescanValues() override;
  void RequestProcess() override {}  // an active LV2 plug-in is run on every cycle anyway
  bool ResizeView(int width, int height) override;

  static int MaxBlockLength(const Uris& uris, const LV2_Feature* const* features);
  void MarkChanged(int id) { changedIds_.fetch_or(std::uint64_t{1} << id); }
  struct ControlPorts;
  // The normalized value to send for the input port's move since it was last seen, or NaN (no
  // move, no number, the value the controller holds, or the other thread took the move).
  double TakeInputMove(ControlPorts& control);
  int ReadControlInputs();
  void TakeInputMovesOutsideRun();
  int ReadMidiIn(std::uint32_t frames);
  void WriteMidiOut(const SeamProcessCall& call);
  void WriteControlOutputs();
  void PassAudioOnly(std::uint32_t frames);

  Uris uris_;
  std::unique_ptr<ControllerSeam> seam_;
  std::unique_ptr<Lv2PortLayout> layout_;
  std::atomic<bool> active_{false};

  // [audio thread] The host's buffers.
  float* audio_[4] = {};
  const LV2_Atom_Sequence* midiIn_ = nullptr;
  LV2_Atom_Sequence* midiOut_ = nullptr;
  // One control's two ports: the input's value last seen (as bits), and the normalized value
  // last written to the output (NaN: write it again). Run and Save both read the input; the
  // one that swaps lastInput from the value it saw takes the move, so none counts twice.
  struct ControlPorts {
    int id = 0;
    const float* input = nullptr;
    std::atomic<std::uint32_t> lastInput{0};  // the value's bits
    float* output = nullptr;  // [audio thread] this and lastShown
    float lastShown = 0.0f;
  };
  ControlPorts controls_[ControllerSeam::kParameterCount];
  int controlCount_ = 0;
  // Some value may have changed since the output ports were last written: a run changed one,
  // or the controller did outside a run. Spares a run with no changes the reading of them all.
  std::atomic<bool> outputsStale_{true};
  // [audio thread] The one block's scratch for the seam.
  std::vector<SeamParamChange> paramIn_;
  std::vector<SeamParamChange> paramOut_;
  std::vector<SeamMidiEvent> midiInEvents_;
  std::vector<SeamMidiEvent> midiOutEvents_;

  // Handed to the editor across threads.
  std::atomic<std::uint64_t> changedIds_{0};
  std::atomic<std::uint64_t> resizeRequest_{0};  // width << 32 | height, 0 for none
  std::atomic<bool> editorAttached_{false};
};
