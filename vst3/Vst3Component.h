// The VST3 plug-in: one component that is processor and edit controller at once (the format's
// "single component" form). The controller behind the seam is one object whose parameters,
// state and MIDI queue the processing and the editing sides share; split into two components
// it would need a second copy of every value and its state sent across IConnectionPoint
// messages, which is exactly the copying the seam exists to avoid. Hosts that load VST3 take
// this form: getControllerClassId answers kResultFalse and the host asks the component itself
// for IEditController.
//
// Call order (the format's): create -> initialize -> [setupProcessing -> setActive(true) ->
// setProcessing(true) -> process* -> setProcessing(false) -> setActive(false)]* -> terminate ->
// release. Parameters, state and views between initialize and terminate. Calls out of that
// order are survived: before initialize and after terminate there is no controller, and the
// calls answer kNotInitialized (or nothing, or a spacer's values).
//
// The component's and the controller's IBStream state: the component's getState/setState carry
// the VST2 chunk through the seam's one checked reader; the controller's own state is empty,
// and setComponentState needs to read nothing, since the component already holds that state
// (so a restored state reaches the unit once).
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "seam/ControllerSeam.h"
#include "vst3/Vst3Abi.h"
#include "vst3/Vst3ParameterList.h"
#include "vst3/Vst3UiCalls.h"
#include "vst3/Vst3UiWake.h"

class Vst3View;

// IComponent and IEditController both name their state calls setState and getState; these two
// sides give each its own name, so one class can answer both.
class Vst3ComponentSide : public vst3::IComponent {
 public:
  vst3::tresult QMC_VST3_API setState(vst3::IBStream* state) final { return SetProcessorState(state); }
  vst3::tresult QMC_VST3_API getState(vst3::IBStream* state) final { return GetProcessorState(state); }

 protected:
  virtual vst3::tresult SetProcessorState(vst3::IBStream* state) = 0;
  virtual vst3::tresult GetProcessorState(vst3::IBStream* state) = 0;
};

class Vst3ControllerSide : public vst3::IEditController {
 public:
  vst3::tresult QMC_VST3_API setState(vst3::IBStream* state) final { return SetControllerState(state); }
  vst3::tresult QMC_VST3_API getState(vst3::IBStream* state) final { return GetControllerState(state); }

 protected:
  virtual vst3::tresult SetControllerState(vst3::IBStream* state) = 0;
  virtual vst3::tresult GetControllerState(vst3::IBStream* state) = 0;
};

class Vst3Component final : public Vst3ComponentSide,
                            public vst3::IAudioProcessor,
                            public Vst3ControllerSide,
                            public vst3::IMidiMapping,
                            private ISeamHost {
 public:
  // The stereo bus pair, and the event buses' channels.
  static constexpr int kChannels = 2;
  static constexpr int kEventChannels = 16;
  // Room for one block's host changes and incoming MIDI; more in one block are dropped.
  static constexpr int kMaxParamInPerCall = 1024;
  static constexpr int kMaxMidiInPerCall = 512;
  // The largest block setupProcessing takes: about 20 s at 48 kHz, far above any host's.
  static constexpr int kMaxBlockFrames = 1 << 20;

  Vst3Component();  // counted once
  ~Vst3Component() override;

  // FUnknown, shared by every interface. [any]
  vst3::tresult QMC_VST3_API queryInterface(const vst3::TUID iid, void** obj) override;
  std::uint32_t QMC_VST3_API addRef() override;
  std::uint32_t QMC_VST3_API release() override;

  // IPluginBase, shared by both sides: a second initialize (the controller side's) is no new start.
  vst3::tresult QMC_VST3_API initialize(vst3::FUnknown* context) override;  // [UI]
  vst3::tresult QMC_VST3_API terminate() override;                         // [UI]

  // IComponent. [UI]
  vst3::tresult QMC_VST3_API getControllerClassId(vst3::TUID classId) override;
  vst3::tresult QMC_VST3_API setIoMode(vst3::IoMode mode) override;
  std::int32_t QMC_VST3_API getBusCount(vst3::MediaType type, vst3::BusDirection direction) override;
  vst3::tresult QMC_VST3_API getBusInfo(vst3::MediaType type, vst3::BusDirection direction, std::int32_t index,
                                        vst3::BusInfo& bus) override;
  vst3::tresult QMC_VST3_API getRoutingInfo(vst3::RoutingInfo& in, vst3::RoutingInfo& out) override;
  vst3::tresult QMC_VST3_API activateBus(vst3::MediaType type, vst3::BusDirection direction, std::int32_t index,
                                         vst3::TBool state) override;
  vst3::tresult QMC_VST3_API setActive(vst3::TBool state) override;

  // IAudioProcessor.
  vst3::tresult QMC_VST3_API setBusArrangements(vst3::SpeakerArrangement* inputs, std::int32_t inputCount,
                                                vst3::SpeakerArrangement* outputs, std::int32_t outputCount) override;
  vst3::tresult QMC_VST3_API getBusArrangement(vst3::BusDirection direction, std::int32_t index,
                                               vst3::SpeakerArrangement& arrangement) override;
  vst3::tresult QMC_VST3_API canProcessSampleSize(std::int32_t symbolicSampleSize) override;
  std::uint32_t QMC_VST3_API getLatencySamples() override { return 0; }
  vst3::tresult QMC_VST3_API setupProcessing(vst3::ProcessSetup& setup) override;  // [UI, inactive]
  vst3::tresult QMC_VST3_API setProcessing(vst3::TBool state) override;
  // [audio, active] Host changes and incoming MIDI to the seam, audio through, the seam's MIDI
  // and own changes back. Allocates nothing and never waits.
  vst3::tresult QMC_VST3_API process(vst3::ProcessData& data) override;
  std::uint32_t QMC_VST3_API getTailSamples() override { return 0; }

  // IEditController. [UI]
  vst3::tresult QMC_VST3_API setComponentState(vst3::IBStream* state) override;
  std::int32_t QMC_VST3_API getParameterCount() override;
  vst3::tresult QMC_VST3_API getParameterInfo(std::int32_t index, vst3::ParameterInfo& info) override;
  vst3::tresult QMC_VST3_API getParamStringByValue(vst3::ParamID id, vst3::ParamValue normalized,
                                                   vst3::String128 text) override;
  vst3::tresult QMC_VST3_API getParamValueByString(vst3::ParamID id, vst3::char16* text,
                                                   vst3::ParamValue& normalized) override;
  vst3::ParamValue QMC_VST3_API normalizedParamToPlain(vst3::ParamID id, vst3::ParamValue normalized) override;
  vst3::ParamValue QMC_VST3_API plainParamToNormalized(vst3::ParamID id, vst3::ParamValue plain) override;
  vst3::ParamValue QMC_VST3_API getParamNormalized(vst3::ParamID id) override;
  vst3::tresult QMC_VST3_API setParamNormalized(vst3::ParamID id, vst3::ParamValue value) override;
  vst3::tresult QMC_VST3_API setComponentHandler(vst3::IComponentHandler* handler) override;
  vst3::IPlugView* QMC_VST3_API createView(vst3::FIDString name) override;

  // IMidiMapping. [UI or audio] Every channel's CC numbers of the unit map to the hidden
  // parameters of Vst3ParameterList; nothing else is mapped.
  vst3::tresult QMC_VST3_API getMidiControllerAssignment(std::int32_t busIndex, std::int16_t channel,
                                                         vst3::CtrlNumber controller, vst3::ParamID& id) override;

  // For the view. [UI]
  ControllerSeam* Seam() const { return seam_.get(); }
  // The frame may offer the run loop that serves the UI calls (Vst3UiWake).
  void ViewAttached(Vst3View* view, vst3::FUnknown* frame);
  void ViewRemoved(Vst3View* view);
  // [UI] Makes the calls other threads collected.
  void DeliverUiCalls();

 protected:
  vst3::tresult SetProcessorState(vst3::IBStream* state) override;
  vst3::tresult GetProcessorState(vst3::IBStream* state) override;
  vst3::tresult SetControllerState(vst3::IBStream* state) override;
  vst3::tresult GetControllerState(vst3::IBStream* state) override;

 private:
  // ISeamHost
  void BeginEdit(int id) override;
  void PerformEdit(int id, double normalized) override;
  void EndEdit(int id) override;
  void RescanValues() override;
  void RequestProcess() override {}  // VST3 hosts keep processing an active plug-in
  bool ResizeView(int width, int height) override;
  std::string HostName() override { return hostName_; }

  // Marks a host call during which the host may hold its own locks (a state restore, an
  // activation, a value it sets): what the controller tells the host meanwhile waits for the
  // UI thread's next turn, since calling the host back from inside would deadlock some hosts.
  class HostCallScope {
   public:
    explicit HostCallScope(std::atomic<int>& depth) : depth_(depth) { depth_.fetch_add(1); }
    ~HostCallScope() { depth_.fetch_sub(1); }
    HostCallScope(const HostCallScope&) = delete;
    HostCallScope& operator=(const HostCallScope&) = delete;

   private:
    std::atomic<int>& depth_;
  };

  void CallOnUiThread(const Vst3UiCalls::Call& call);
  void Deliver(const Vst3UiCalls::Call& call);
  bool IsUnchanged(int id, double normalized) const;
  // One block's host input, gathered into paramIn_, midiIn_ and mappedIn_ before the block is
  // cut into pieces.
  struct BlockInput {
    int frames = 0;
    int paramInCount = 0;
    int midiInCount = 0;
    int mappedCount = 0;
  };
  void TakeParameterChanges(vst3::IParameterChanges* changes, BlockInput* block);
  void TakeInputEvents(vst3::IEventList* events, BlockInput* block);
  // One piece of the block from frame start: the host's buffers from there, into the seam.
  void ProcessPiece(vst3::ProcessData& data, int start, SeamProcessCall* piece);
  void PutOutputEvents(const SeamProcessCall& piece, int start, int mappedCount, vst3::IEventList* events);
  void PutOutputChanges(const SeamProcessCall& piece, int start, vst3::IParameterChanges* changes);
  static void CopyThrough(vst3::ProcessData& data);

  std::atomic<std::uint32_t> refs_{1};
  std::unique_ptr<ControllerSeam> seam_;  // between initialize and terminate
  std::unique_ptr<Vst3ParameterList> parameters_;
  std::string hostName_;
  vst3::IComponentHandler* handler_ = nullptr;  // [UI] counted
  Vst3View* view_ = nullptr;                   // [UI] the attached view, not counted
  Vst3UiCalls uiCalls_;
  Vst3UiWake uiWake_;
  std::atomic<int> hostCallDepth_{0};  // [any] open HostCallScopes
  std::atomic<bool> active_{false};

  // [audio] One block's scratch, fixed so the call allocates nothing.
  SeamParamChange paramIn_[kMaxParamInPerCall];
  SeamMidiEvent midiIn_[kMaxMidiInPerCall];
  SeamMidiEvent mappedIn_[kMaxMidiInPerCall];  // the CCs that came through the MIDI map
  SeamMidiEvent midiOut_[ControllerSeam::kMaxMidiOutPerCall];
  SeamParamChange paramOut_[ControllerSeam::kMaxParamOutPerCall];
  SeamProcessCall piece_;
};
